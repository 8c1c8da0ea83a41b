#pragma once
// What the vendor's Buy list offers and how each line's price reads: in coins, or, for a line paid in items,
// as a full text for the tooltip and a compact tag for the slot's corner.

#include <string>

#include "shared/records.hpp"

namespace client {

bool is_buyable(const shared::StockEntry& entry);
// The value of the tooltip's "Cost : {}" line: "2x Oak Log + 3x Zorb", or the coin text.
std::string full_cost_text(const shared::StockEntry& entry);
// The price in the slot's corner: "2L+3Z", or the coin text.
std::string short_cost_text(const shared::StockEntry& entry);

}  // namespace client
