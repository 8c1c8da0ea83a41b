// The item tooltip, worded by the shared library so that client and server show items alike.

#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "shared/config.hpp"
#include "shared/equipment.hpp"
#include "shared/items.hpp"
#include "shared/prices.hpp"

namespace shared {

namespace {

// A two-handed item is worded as such whatever its slot key says. Otherwise `equip_slot` is
// dereferenced unchecked, so it must be set, which `full_tooltip` tests before calling. A key that
// matches no known slot is shown as it stands.
std::string slot_text(const ItemDef& item) {
  if (item.two_handed) return "Two-Handed";
  if (const auto slot = equip_slot_from_key(*item.equip_slot)) return std::string(equip_slot_display(*slot));
  return *item.equip_slot;
}

// The hand kind is looked at before the armor kind, so an item with both gets the weapon wording.
// The returned views point at string literals and stay valid after the call.
std::optional<std::string_view> class_line(const ItemDef& item) {
  if (item.hand) {
    switch (*item.hand) {
      case HandKind::Sword:
      case HandKind::Shield:
        return "Warrior only";
      case HandKind::Dagger:
        return "Warrior & Rogue : also Off Hand";
      case HandKind::Staff:
        return "Warrior & Priest";
    }
  }
  if (!item.armor_kind) return std::nullopt;
  switch (*item.armor_kind) {
    case ArmorKind::Leather:
    case ArmorKind::Studded:
      return "Warrior & Rogue";
    case ArmorKind::Chain:
    case ArmorKind::Splint:
    case ArmorKind::Plate:
      return "Warrior only";
    // Cloth gives no line at all, just like an item with neither kind.
    case ArmorKind::Cloth:
      break;
  }
  return std::nullopt;
}

// The mean roll of the dice plus the bonus, over a swing time chosen by hand kind; an empty `hand`
// keeps 2.5. For 2d6 + 3 the mean is 7 * 2 * 0.5 + 3 = 10, so 4.0 by default and 2.5 for a staff.
float tooltip_dps(const ItemDef& item) {
  float speed = 2.5f;
  if (item.hand == HandKind::Staff) speed = 4.0f;
  if (item.hand == HandKind::Dagger) speed = 1.5f;
  const float average = static_cast<float>(item.dice_sides + 1) * static_cast<float>(item.dice_count) * 0.5f +
                        static_cast<float>(item.damage_bonus);
  return average / speed;
}

// One decimal place, a value exactly halfway going to the even digit. The float times ten is exact in double,
// and rint rounds ties to even, so the tie is decided on the float's true value.
std::string one_decimal(float value) {
  const double tenths = std::rint(static_cast<double>(value) * 10.0);
  const long long whole = static_cast<long long>(tenths);
  const long long magnitude = whole < 0 ? -whole : whole;
  // The sign is written apart because the whole part can be zero: -0.3 becomes -3 tenths and
  // prints as "-0.3", where -3 / 10 alone would lose the minus.
  return fmt::format("{}{}.{}", whole < 0 ? "-" : "", magnitude / 10, magnitude % 10);
}

}  // namespace

std::string ItemDef::full_tooltip(bool detailed) const {
  std::vector<std::string> lines;
  lines.push_back(display_name);
  lines.push_back(fmt::format("Type : {}", item_type_text(item_type)));
  if (equip_slot) lines.push_back(fmt::format("Slot : {}", slot_text(*this)));
  if (armor > 0) lines.push_back(fmt::format("Armor : {}", armor));
  // A flat bonus counts without dice; both ends of the range then equal the bonus. With 2d6 + 3
  // the range is 5 - 15.
  const bool deals_damage = damage_bonus > 0 || dice_count > 0;
  if (deals_damage) {
    lines.push_back(
        fmt::format("Damage : {} - {}", damage_bonus + dice_count, damage_bonus + dice_count * dice_sides));
  }
  if (const auto classes = class_line(*this)) lines.emplace_back(*classes);
  if (detailed) {
    if (level > 0) lines.push_back(fmt::format("Item Level : {}", level));
    if (dice_count > 0)
      lines.push_back(fmt::format("Dice : {}d{} + {}", dice_count, dice_sides, damage_bonus));
    if (deals_damage) lines.push_back("DPS : " + one_decimal(tooltip_dps(*this)));
    if (const int64_t price = vendor_price(*this); price > 0) {
      lines.push_back("Price : " + format_coins(price));
    }
  }
  lines.insert(lines.end(), description.begin(), description.end());
  return fmt::format("{}", fmt::join(lines, "\n"));
}

}  // namespace shared
