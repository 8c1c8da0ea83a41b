/*
 * Builds the coin area of a chest window under a content node that the caller supplies. One
 * function splits a copper total into three counts with icons and hands back its row, so the
 * caller can append to the same line. The other turns COIN_STEPS into two rows of buttons through
 * coin_button_impl. Neither moves coins: a button only carries its amount and direction in a
 * marker.
 */
#include "client/ui/hud/slots/chest_parts.hpp"

#include <fmt/format.h>

#include <array>

#include "client/ui/hud/slots/slot_look.hpp"
#include "client/ui/hud/slots/slot_widgets.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"
#include "shared/config.hpp"

namespace client {

namespace {

using engine::Val;

}  // namespace

engine::Entity spawn_pot_row(engine::Deferred& commands, engine::Entity content, int64_t coins,
                             float after_copper) {
  engine::UiNode row;
  row.column_gap = Val::px(4.0f);
  row.align_items = engine::AlignItems::Center;
  const engine::Entity pot = commands.spawn_child(content, row);
  engine::UiNode label;
  label.margin = engine::UiRect::px(0.0f, 4.0f, 0.0f, 0.0f);
  commands.spawn_child(pot, label,
                       engine::UiText{.text = "Pot:", .font_size = 13.0f, .color = hud_text(0.8f)});
  const shared::CoinParts parts = shared::split_coins(coins);
  // The order must match COIN_ICONS, because the loop pairs count and icon by index alone.
  const std::array<int64_t, 3> counts{parts.gold, parts.silver, parts.copper};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    spawn_icon_image(commands, pot, COIN_ICONS[i], 16.0f);
    engine::UiNode count;
    // Gold and silver get 8 px after them; for copper i + 1 is 3, so after_copper applies and sets
    // the distance to whatever the caller appends.
    count.margin = engine::UiRect::px(0.0f, i + 1 < counts.size() ? 8.0f : after_copper, 0.0f, 0.0f);
    commands.spawn_child(
        pot, count,
        engine::UiText{.text = fmt::format("{}", counts[i]), .font_size = 13.0f, .color = hud_text(1.0f)});
  }
  return pot;
}

void spawn_coin_rows(engine::Deferred& commands, engine::Entity content, bool house) {
  constexpr std::array<bool, 2> ROWS{true, false};  // put, then take
  for (const bool deposit : ROWS) {
    engine::UiNode node;
    node.margin = engine::UiRect::px(0.0f, 0.0f, 4.0f, 0.0f);
    node.column_gap = Val::px(4.0f);
    node.align_items = engine::AlignItems::Center;
    const engine::Entity row = commands.spawn_child(content, node);
    engine::UiNode label;
    // A fixed width lets the buttons of both rows start at the same place, though "Put:" is
    // shorter than "Take:".
    label.width = Val::px(32.0f);
    commands.spawn_child(row, label,
                         engine::UiText{.text = fmt::format("{}:", deposit ? "Put" : "Take"),
                                        .font_size = 12.0f,
                                        .color = hud_text(0.8f)});
    for (const CoinStep& step : COIN_STEPS)
      coin_button_impl(commands, row, deposit, step.label, step.amount, house);
  }
}

}  // namespace client
