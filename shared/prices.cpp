/*
 * Derives copper amounts from two fixed name tables and one tier formula. A sell anchor is settled
 * in a fixed order: a name without a catalogue entry can only get a retired value, a currency gets
 * none, a basic good takes its table price, and everything else goes through the formula, which
 * may give 0. The loot pool uses the same formula as its filter, so an item it prices at 0 is left
 * out.
 */
#include "shared/prices.hpp"

#include <array>
#include <utility>

namespace shared {

namespace {

struct NamedPrice {
  std::string_view name;
  int64_t copper;
};

constexpr std::array<NamedPrice, 6> BASIC_GOODS{{
    {"Bread", 1},
    {"Cheese", 3},
    {"Pickaxe_01", 20},
    {"Axe_01", 20},
    {"Stone_01", 8},
    {"Log_01", 8},
}};

constexpr std::array<NamedPrice, 21> RETIRED_NAMES{{
    {"Sword_Wood_01", 10},     {"Dagger_Wood_01", 10},   {"Shield_Wood_01", 10},   {"Legs_Copper_01", 10},
    {"Chest_Copper_01", 10},   {"Boots_Copper_01", 10},  {"Helmet_Copper_01", 10}, {"Gloves_Copper_01", 10},
    {"Bracers_Copper_01", 10}, {"Sword_Iron_01", 100},   {"Dagger_Iron_01", 100},  {"Shield_Iron_01", 100},
    {"Legs_Iron_01", 100},     {"Chest_Iron_01", 100},   {"Boots_Iron_01", 100},   {"Helmet_Iron_01", 100},
    {"Gloves_Iron_01", 100},   {"Bracers_Iron_01", 100}, {"Sword_Steel_01", 500},  {"Dagger_Steel_01", 500},
    {"Shield_Steel_01", 500},
}};

template <std::size_t N>
std::optional<int64_t> price_in(const std::array<NamedPrice, N>& table, std::string_view name) {
  for (const NamedPrice& entry : table) {
    if (entry.name == name) return entry.copper;
  }
  return std::nullopt;
}

}  // namespace

int64_t dagger_price(int32_t level) {
  switch (level) {
    case 4:
      return 10;
    case 8:
      return 100;
    case 12:
      return 500;
    case 16:
      return 2500;
    case 20:
      return 15000;
    default:
      return 0;
  }
}

int64_t vendor_price(const ItemDef& item) {
  const int64_t base = dagger_price(item.level);
  // Past this point the level is one of the five tiers, so the divisor built from it further down
  // cannot be zero.
  if (base == 0) return 0;
  if (item.hand == HandKind::Sword) return base * 3 / 2;
  // Multiplying before dividing cuts the fraction only once: at level 4 a shield costs 10 * 16 / 6
  // = 26.
  if (item.hand == HandKind::Shield) return base * 16 / 6;
  if (item.hand == HandKind::Staff) return base * 2;
  if (item.equip_slot != "Back" && item.armor > 0) {
    // base * armor / (3 * level), rounded to the nearest copper, halves up.
    const int64_t divisor = 3 * int64_t{item.level};
    // Adding half the divisor turns truncation into rounding: level 4 with armor 7 gives (70 + 6)
    // / 12 = 6, where plain division would give 5.
    return (base * item.armor + divisor / 2) / divisor;
  }
  return base;
}

std::optional<int64_t> base_buy_price(std::string_view name) {
  return price_in(BASIC_GOODS, name);
}

std::optional<int64_t> retired_value(std::string_view name) {
  return price_in(RETIRED_NAMES, name);
}

std::optional<int64_t> item_sell_anchor(std::string_view name) {
  const ItemDef* item = item_by_name(name);
  if (item == nullptr) return retired_value(name);
  if (item->item_type == ItemType::Currency) return std::nullopt;
  if (const auto basic = base_buy_price(name)) return basic;
  return vendor_price(*item);
}

std::vector<const ItemDef*> drop_pool(int32_t level) {
  std::vector<const ItemDef*> pool;
  for (const ItemDef& item : ALL_ITEMS()) {
    // The level comparison is strict, and levels between tiers have no price, so for level 8 only
    // level 4 items can pass.
    if (item.level >= 1 && item.level < level && vendor_price(item) > 0) pool.push_back(&item);
  }
  return pool;
}

}  // namespace shared
