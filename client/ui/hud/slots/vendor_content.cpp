/*
 * Draws the vendor window: a row of tabs, then the shown tab's content. The buy tab filters and
 * sorts the stock into rows of five; the sell tab is a drop pane that also holds the buy-back
 * places. Until the shop data belongs to the vendor being visited, a loading text replaces the
 * content. Both kinds of slot put their marker on first and add tooltip, icon and price only for
 * an item the catalogue knows.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/slots/slot_look.hpp"
#include "client/ui/hud/slots/slot_markers.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "client/ui/hud/stock_lines.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"
#include "shared/config.hpp"
#include "shared/equipment.hpp"
#include "shared/items.hpp"

namespace client {

namespace {

using engine::Val;

constexpr glm::vec4 SELECTED_TAB{0.2f, 0.6f, 0.7f, 1.0f};
constexpr glm::vec4 OTHER_TAB{0.25f, 0.28f, 0.30f, 1.0f};
// The slot frame's colours with a lower alpha; a change to SLOT_BACKGROUND or SLOT_BORDER_COLOUR
// doesn't carry over to these.
constexpr glm::vec4 EMPTY_PLACE_BACKGROUND{0.08f, 0.08f, 0.10f, 0.4f};
constexpr glm::vec4 EMPTY_PLACE_BORDER{0.35f, 0.38f, 0.42f, 0.5f};
constexpr std::size_t PER_ROW = 5;
// Keep this a multiple of PER_ROW. The row count is an integer division, 10 / 5 = 2, and with 12
// places the last two would not be drawn.
constexpr std::size_t BUYBACK_PLACES = 10;
constexpr float PRICE_FONT_SIZE = 10.0f;
constexpr float PRICE_ALPHA = 0.8f;

void spawn_tab_row(engine::Deferred& commands, engine::Entity content, uint8_t shown_tab) {
  const engine::Entity row = spawn_row(commands, content, 4.0f);
  constexpr std::array<const char*, 2> LABELS{"Buy", "Sell"};
  // The tab value doubles as the index into LABELS, so the constants have to be 0 for buying and 1
  // for selling.
  for (uint8_t tab = VENDOR_TAB_BUY; tab <= VENDOR_TAB_SELL; ++tab) {
    engine::UiNode node;
    node.padding = engine::UiRect::px(12.0f, 12.0f, 4.0f, 4.0f);
    node.border = engine::UiRect::all(Val::px(1.0f));
    const engine::Entity button = commands.spawn_child(
        row, VendorTabButton{tab}, engine::PointerState::None, node, engine::BorderColor{SLOT_BORDER_COLOUR},
        engine::BackgroundColor{tab == shown_tab ? SELECTED_TAB : OTHER_TAB});
    spawn_hud_text(commands, button, LABELS[tab], 13.0f, 1.0f);
  }
}

// A dimmed frame where the buy-back list has no entry; it takes no clicks.
void spawn_empty_place(engine::Deferred& commands, engine::Entity row) {
  engine::UiNode node;
  node.width = Val::px(SLOT_EDGE);
  node.height = Val::px(SLOT_EDGE);
  node.border = engine::UiRect::all(Val::px(SLOT_BORDER_WIDTH));
  // Built by hand because spawn_slot_frame would add a pointer state; there is no slot marker
  // either.
  commands.spawn_child(row, node, engine::BackgroundColor{EMPTY_PLACE_BACKGROUND},
                       engine::BorderColor{EMPTY_PLACE_BORDER});
}

void spawn_buyback_slot(engine::Deferred& commands, engine::Entity row, std::size_t index,
                        const shared::BuybackEntry& entry) {
  const engine::Entity slot = spawn_slot_frame(commands, row);
  commands.insert(slot, BuybackSlot{index});
  const shared::ItemDef* item = shared::item_by_name(entry.item_name);
  // An unknown item keeps its frame and index, so the entries after it stay in their places.
  if (!item) return;
  // Formatted once, for both the tooltip's footer and the corner.
  const std::string price = shared::format_coins(entry.cost_copper);
  commands.insert(slot, TooltipItem{.name = entry.item_name, .footer = fmt::format("Buy back : {}", price)});
  spawn_item_icon(commands, slot, *item, SLOT_ICON_EDGE);
  // The count moves to the left so that the price keeps the right corner.
  if (entry.amount > 1)
    spawn_corner_text(commands, slot, fmt::format("{}", entry.amount), COUNT_FONT_SIZE, 1.0f,
                      Corner::BottomLeft);
  spawn_corner_text(commands, slot, price, PRICE_FONT_SIZE, PRICE_ALPHA, Corner::BottomRight);
}

void build_sell_tab(engine::Deferred& commands, engine::Entity content, const VendorShop& shop) {
  spawn_hud_text(commands, content, "Drag items here to sell \xE2\x80\x94 25% of buy price.", 11.0f, 0.7f);
  engine::UiNode pane_node;
  pane_node.flex_direction = engine::FlexDirection::Column;
  // A lower bound only: the pane grows with its rows.
  pane_node.min_height = Val::px(100.0f);
  pane_node.padding = engine::UiRect::all(Val::px(6.0f));
  pane_node.border = engine::UiRect::all(Val::px(1.0f));
  pane_node.row_gap = Val::px(3.0f);
  // The pane encloses the buy-back slots and has a pointer state of its own, apart from theirs.
  const engine::Entity pane = commands.spawn_child(content, SellPane{}, engine::PointerState::None, pane_node,
                                                   engine::BorderColor{SLOT_BORDER_COLOUR});
  for (std::size_t row_index = 0; row_index < BUYBACK_PLACES / PER_ROW; ++row_index) {
    const engine::Entity row = spawn_row(commands, pane, 3.0f);
    for (std::size_t column = 0; column < PER_ROW; ++column) {
      const std::size_t index = row_index * PER_ROW + column;
      // Entries fill the places from the front. Three entries give three slots and seven dimmed
      // places; entries past the tenth are not shown.
      if (index < shop.buyback.size()) {
        spawn_buyback_slot(commands, row, index, shop.buyback[index]);
      } else {
        spawn_empty_place(commands, row);
      }
    }
  }
}

void spawn_stock_button(engine::Deferred& commands, engine::Entity row, const shared::StockEntry& entry) {
  const engine::Entity button = spawn_slot_frame(commands, row);
  // Marked by name, not by index: after filtering and sorting, a button's position no longer
  // matches the stock list.
  commands.insert(button, VendorItemButton{entry.item_name});
  const shared::ItemDef* item = shared::item_by_name(entry.item_name);
  if (!item) return;
  // The tooltip has room for the full cost, while the corner gets the short form.
  commands.insert(button, TooltipItem{.name = entry.item_name,
                                      .footer = fmt::format("Cost : {}", full_cost_text(entry))});
  spawn_item_icon(commands, button, *item, SLOT_ICON_EDGE);
  spawn_corner_text(commands, button, short_cost_text(entry), PRICE_FONT_SIZE, PRICE_ALPHA,
                    Corner::BottomRight);
}

void build_buy_tab(engine::Deferred& commands, engine::Entity content, const VendorShop& shop) {
  // Holds the rank so that the sort needn't look it up for each comparison. The pointer refers
  // into shop.stock, which must stay unchanged until the buttons are built; lines ends with this
  // call.
  struct Ranked {
    uint32_t rank;
    const shared::StockEntry* entry;
  };
  std::vector<Ranked> lines;
  // Room for the whole stock, an upper bound since lines that can't be bought are left out.
  lines.reserve(shop.stock.size());
  for (const shared::StockEntry& entry : shop.stock) {
    if (is_buyable(entry)) lines.push_back({shared::vendor_sort_order(entry.item_name), &entry});
  }
  // Lines of equal rank keep the server's order.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const Ranked& a, const Ranked& b) { return a.rank < b.rank; });
  engine::Entity row{};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Opens a row at 0, 5, 10 and so on, before its first button. Without lines no row is spawned
    // and the tab stays blank.
    if (i % PER_ROW == 0) row = spawn_row(commands, content, 3.0f);
    spawn_stock_button(commands, row, *lines[i].entry);
  }
}

}  // namespace

void build_vendor_content(engine::Deferred& commands, engine::Entity content, const VendorShop& shop,
                          std::string_view vendor_id, uint8_t tab) {
  // The tabs come before the check below, so they are there while the stock is still loading.
  spawn_tab_row(commands, content, tab);
  if (shop.npc_id != vendor_id) {
    // Still the stock of the vendor visited before; this one's answer is on its way.
    spawn_hud_text(commands, content, "Loading\xE2\x80\xA6", 12.0f, 0.6f);
    return;
  }
  // Any value other than the sell tab's shows the buy tab.
  if (tab == VENDOR_TAB_SELL) {
    build_sell_tab(commands, content, shop);
  } else {
    build_buy_tab(commands, content, shop);
  }
}

}  // namespace client
