#pragma once
// Shared price rules of the catalogue: vendor prices of gear, basic goods, retired names, the sell anchor and
// the loot pool. All amounts are copper.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "shared/items.hpp"

namespace shared {

// The price a vendor asks for the item; 0 means it has no vendor price.
int64_t vendor_price(const ItemDef& item);
// The tier price of an item level (4, 8, 12, 16, 20); 0 for any other level.
int64_t dagger_price(int32_t level);
// The fixed price of a basic good, matched exactly by name.
std::optional<int64_t> base_buy_price(std::string_view name);
// The value of a name that earlier catalogues had.
std::optional<int64_t> retired_value(std::string_view name);
// The price from which selling prices are derived; none for coins and unknown names.
std::optional<int64_t> item_sell_anchor(std::string_view name);
// Catalogue entries, in catalogue order, that may drop below `level`: the gear of every lower item level.
std::vector<const ItemDef*> drop_pool(int32_t level);

}  // namespace shared
