/*
 * Fills the corpse window from the loot state: a line for coins already taken, then either
 * "Empty." or the items in rows of five with a hint below. A slot's marker carries the item's
 * position in the list, and fill_stack_slot draws the stack.
 */
#include <fmt/format.h>

#include <cstddef>

#include "client/ui/hud/slots/slot_look.hpp"
#include "client/ui/hud/slots/slot_markers.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"
#include "shared/config.hpp"

namespace client {

namespace {

using engine::Val;

constexpr std::size_t PER_ROW = 5;

}  // namespace

void build_corpse_content(engine::Deferred& commands, engine::Entity content, const CorpseLootState& loot) {
  // With no corpse the content stays blank, without even "Empty.".
  if (!loot.corpse_id) return;
  if (loot.coins >= 1) {
    engine::UiNode line;
    line.margin = engine::UiRect::px(0.0f, 0.0f, 0.0f, 4.0f);
    commands.spawn_child(
        content, line,
        engine::UiText{.text = fmt::format("Looted {} to your purse.", shared::format_coins(loot.coins)),
                       .font_size = 11.0f,
                       .color = hud_text(0.65f)});
  }
  if (loot.items.empty()) {
    spawn_hud_text(commands, content, "Empty.", 12.0f, 0.6f);
    return;
  }
  engine::Entity row{};
  for (std::size_t index = 0; index < loot.items.size(); ++index) {
    // A row opens at index 0, 5, 10 and so on, so row is set before the first slot needs it; seven
    // items give rows of five and two.
    if (index % PER_ROW == 0) {
      engine::UiNode node;
      node.column_gap = Val::px(3.0f);
      node.margin = engine::UiRect::px(0.0f, 0.0f, 0.0f, 3.0f);
      row = commands.spawn_child(content, node);
    }
    const engine::Entity slot = spawn_slot_frame(commands, row);
    commands.insert(slot, CorpseSlot{index});
    fill_stack_slot(commands, slot, loot.items[index].name, loot.items[index].amount);
  }
  spawn_hud_text(commands, content, "click an item to take it", 11.0f, 0.5f);
}

}  // namespace client
