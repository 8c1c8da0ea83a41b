#include "client/ui/hud/stock_lines.hpp"

#include <fmt/format.h>

#include <iterator>
#include <string_view>

#include "shared/config.hpp"
#include "shared/items.hpp"

namespace client {

namespace {

// The first whole UTF-8 character of a non-empty text; a cut-off sequence is taken as far as it goes.
std::string_view first_character(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  std::size_t length = 1;
  if (lead >= 0xF0) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  return text.substr(0, length);
}

}  // namespace

bool is_buyable(const shared::StockEntry& entry) {
  return entry.buyable;
}

std::string full_cost_text(const shared::StockEntry& entry) {
  if (entry.cost_items.empty()) return shared::format_coins(entry.cost_copper);
  std::string text;
  for (const auto& [name, amount] : entry.cost_items) {
    if (!text.empty()) text += " + ";
    const shared::ItemDef* item = shared::item_by_name(name);
    fmt::format_to(std::back_inserter(text), "{}x {}", amount,
                   item ? std::string_view(item->display_name) : std::string_view(name));
  }
  return text;
}

std::string short_cost_text(const shared::StockEntry& entry) {
  if (entry.cost_items.empty()) return shared::format_coins(entry.cost_copper);
  std::string text;
  for (const auto& [name, amount] : entry.cost_items) {
    if (!text.empty()) text += '+';
    fmt::format_to(std::back_inserter(text), "{}{}", amount,
                   name.empty() ? std::string_view("?") : first_character(name));
  }
  return text;
}

}  // namespace client
