/*
 * Fills the shared chest's window from the latest snapshot: a notice, the coin rows, a fixed grid
 * of item slots and a hint. It only adds children under the given content node and keeps nothing
 * between calls, so old children must be gone before it runs again.
 */
#include <cstddef>

#include "client/ui/hud/slots/chest_parts.hpp"
#include "client/ui/hud/slots/slot_look.hpp"
#include "client/ui/hud/slots/slot_markers.hpp"
#include "client/ui/hud/slots/slot_widgets.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"

namespace client {

namespace {

using engine::Val;

constexpr std::size_t ROWS = 3;
constexpr std::size_t COLUMNS = 5;

}  // namespace

void build_chest_content(engine::Deferred& commands, engine::Entity content, const WorldState& world) {
  // Without a chest in the snapshot the window's content stays empty.
  if (!world.snapshot.chest) return;
  const shared::ChestSnapshot& chest = *world.snapshot.chest;

  engine::UiNode notice;
  notice.margin = engine::UiRect::px(0.0f, 0.0f, 0.0f, 4.0f);
  commands.spawn_child(content, notice,
                       engine::UiText{.text = "Shared chest \xE2\x80\x94 everyone sees the same items.",
                                      .font_size = 12.0f,
                                      .color = hud_text(0.65f)});
  spawn_pot_row(commands, content, chest.coins, 0.0f);
  spawn_coin_rows(commands, content, false);

  engine::UiNode pane_node;
  pane_node.flex_direction = engine::FlexDirection::Column;
  pane_node.margin = engine::UiRect::px(0.0f, 0.0f, 8.0f, 0.0f);
  pane_node.row_gap = Val::px(3.0f);
  // The pane has a pointer state of its own, so the pointer can also be noticed in the gaps
  // between slots.
  const engine::Entity pane =
      commands.spawn_child(content, ChestPane{}, engine::PointerState::None, pane_node);
  const auto& slots = chest.items.slots;
  for (std::size_t row_index = 0; row_index < ROWS; ++row_index) {
    const engine::Entity row = spawn_row(commands, pane, 3.0f);
    for (std::size_t column = 0; column < COLUMNS; ++column) {
      const std::size_t index = row_index * COLUMNS + column;
      // Slots run row by row: row 2, column 3 is index 2 x 5 + 3 = 13. A list shorter than 15
      // leaves the remaining places empty, and entries past 15 are not drawn.
      spawn_chest_slot(commands, row, index, index < slots.size() ? slots[index] : std::nullopt);
    }
  }

  engine::UiNode hint;
  hint.margin = engine::UiRect::px(0.0f, 0.0f, 6.0f, 0.0f);
  commands.spawn_child(content, hint,
                       engine::UiText{.text = "drag items here to put in - click a slot to take out",
                                      .font_size = 11.0f,
                                      .color = hud_text(0.5f)});
}

}  // namespace client
