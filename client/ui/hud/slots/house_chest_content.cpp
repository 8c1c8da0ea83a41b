/*
 * Lays out the house chest window from top to bottom: a notice, the pot with the player's purse
 * beside it, the coin buttons, two rows of five slots and a hint. The pot and buttons come from
 * the shared chest parts, the frames and stacks from the shared slot look. The slots sit inside
 * one pane that carries the drop marker, and a slot's own marker holds its index in the chest's
 * list.
 */
#include <fmt/format.h>

#include <cstddef>

#include "client/ui/hud/slots/chest_parts.hpp"
#include "client/ui/hud/slots/slot_look.hpp"
#include "client/ui/hud/slots/slot_markers.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"
#include "shared/config.hpp"

namespace client {

namespace {

using engine::Val;

constexpr std::size_t ROWS = 2;
constexpr std::size_t COLUMNS = 5;

}  // namespace

void build_house_chest_content(engine::Deferred& commands, engine::Entity content,
                               const HouseChestState& chest, const PlayerData& player) {
  // Without an item list nothing is drawn, not even the pot.
  if (!chest.items) return;
  const auto& slots = chest.items->slots;

  engine::UiNode notice;
  notice.margin = engine::UiRect::px(0.0f, 0.0f, 0.0f, 4.0f);
  commands.spawn_child(
      content, notice,
      engine::UiText{.text = "Only you can open this chest.", .font_size = 12.0f, .color = hud_text(0.65f)});
  // The own purse stands beside the pot, so that what can be put in is in view.
  const engine::Entity pot = spawn_pot_row(commands, content, chest.coins, 12.0f);
  spawn_hud_text(commands, pot, fmt::format("Purse: {}", shared::format_coins(player.coins)), 11.0f, 0.6f);
  spawn_coin_rows(commands, content, true);

  engine::UiNode pane_node;
  pane_node.flex_direction = engine::FlexDirection::Column;
  pane_node.margin = engine::UiRect::px(0.0f, 0.0f, 8.0f, 0.0f);
  pane_node.row_gap = Val::px(3.0f);
  const engine::Entity pane =
      commands.spawn_child(content, HouseChestPane{}, engine::PointerState::None, pane_node);
  for (std::size_t row_index = 0; row_index < ROWS; ++row_index) {
    const engine::Entity row = spawn_row(commands, pane, 3.0f);
    for (std::size_t column = 0; column < COLUMNS; ++column) {
      // Counts row by row: row 1, column 3 is index 1 * 5 + 3 = 8, and the last place is 9.
      const std::size_t index = row_index * COLUMNS + column;
      const engine::Entity slot = spawn_slot_frame(commands, row);
      commands.insert(slot, HouseChestSlot{index});
      // The list may be shorter than the ten places, so the bound is tested before the entry is
      // read. A missing or empty entry leaves a bare frame that still has its marker.
      if (index < slots.size() && slots[index])
        fill_stack_slot(commands, slot, slots[index]->name, slots[index]->amount);
    }
  }

  engine::UiNode hint;
  hint.margin = engine::UiRect::px(0.0f, 0.0f, 6.0f, 0.0f);
  commands.spawn_child(content, hint,
                       engine::UiText{.text = "drag items here to store - click a slot to take out",
                                      .font_size = 11.0f,
                                      .color = hud_text(0.5f)});
}

}  // namespace client
