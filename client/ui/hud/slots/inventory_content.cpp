/*
 * Draws the carried slots as three rows of five and, below them, the player's purse as gold,
 * silver and copper. The grid has the same size whatever the inventory holds: places without a
 * stack are passed on as empty, and spawn_inv_slot still gives them a frame and an index.
 */
#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "client/ui/hud/slots/slot_look.hpp"
#include "client/ui/hud/slots/slot_widgets.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"
#include "shared/config.hpp"

namespace client {

namespace {

using engine::Val;

constexpr std::size_t ROWS = 3;
constexpr std::size_t COLUMNS = 5;

}  // namespace

void build_inventory_content(engine::Deferred& commands, engine::Entity content, const PlayerData& player) {
  // Before the first inventory arrives every place is empty; only the first fifteen slots are carried.
  static const std::vector<std::optional<shared::ItemStack>> NO_SLOTS;
  // NO_SLOTS is a named object, not a temporary, so the conditional yields a reference and the
  // slot list isn't copied on each build.
  const auto& slots = player.inventory ? player.inventory->slots : NO_SLOTS;
  for (std::size_t row = 0; row < ROWS; ++row) {
    const engine::Entity row_node = spawn_row(commands, content, 3.0f);
    for (std::size_t column = 0; column < COLUMNS; ++column) {
      const std::size_t index = row * COLUMNS + column;
      // The index runs from 0 to 2 * 5 + 4 = 14. A list shorter than that gives nullopt for the
      // rest instead of a read past its end.
      spawn_inv_slot(commands, row_node, index, index < slots.size() ? slots[index] : std::nullopt);
    }
  }

  engine::UiNode purse_node;
  purse_node.margin = engine::UiRect::px(0.0f, 0.0f, 8.0f, 0.0f);
  purse_node.column_gap = Val::px(4.0f);
  purse_node.align_items = engine::AlignItems::Center;
  const engine::Entity purse = commands.spawn_child(content, purse_node);
  const shared::CoinParts parts = shared::split_coins(player.coins);
  // Same order as COIN_ICONS, as icon and count are paired by index.
  const std::array<int64_t, 3> counts{parts.gold, parts.silver, parts.copper};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    spawn_icon_image(commands, purse, COIN_ICONS[i], 18.0f);
    engine::UiNode count;
    // Copper is last in the row and needs no gap after it.
    count.margin = engine::UiRect::px(0.0f, i + 1 < counts.size() ? 10.0f : 0.0f, 0.0f, 0.0f);
    commands.spawn_child(
        purse, count,
        engine::UiText{.text = fmt::format("{}", counts[i]), .font_size = 13.0f, .color = hud_text(1.0f)});
  }
}

}  // namespace client
