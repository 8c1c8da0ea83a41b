#pragma once
// Worn equipment: slots, what may go where, and the combat values derived from what is worn.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/fields.hpp"
#include "shared/flat_map.hpp"
#include "shared/small_vector.hpp"
#include "shared/text.hpp"

namespace shared {

// Slot key ("MainHand", "Head", ...) to the catalogue name of the item worn there. Room for all twelve slots
// sits inside the map, so a character's equipment costs no allocation of its own.
inline constexpr size_t EQUIP_SLOT_COUNT = 12;
using EquipmentMap = FlatMap<Text, Text, SmallVector<MapEntry<Text, Text>, EQUIP_SLOT_COUNT>>;

struct Stats {
  int32_t strength = 0;
  int32_t vitality = 0;
  int32_t armor = 0;
  int32_t damage = 0;
  std::vector<std::pair<int32_t, int32_t>> dice;  // (count, sides)
  int32_t max_health = 0;
  float dps = 0.0f;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.strength, self.vitality, self.armor, self.damage, self.dice, self.max_health, self.dps);
  }
};

// (count, sides) pairs: `count` dice of `sides` sides each.
using DiceList = std::vector<std::pair<int32_t, int32_t>>;

// The index order (Feet before Wrists before Hands) is the order of every slot list and of the vendor sort.
enum class EquipSlot : uint8_t {
  MainHand,
  OffHand,
  Head,
  Neck,
  Chest,
  Legs,
  Feet,
  Wrists,
  Hands,
  Finger1,
  Finger2,
  Back,
};

inline constexpr std::array<EquipSlot, EQUIP_SLOT_COUNT> ALL_EQUIP_SLOTS{
    EquipSlot::MainHand, EquipSlot::OffHand, EquipSlot::Head,    EquipSlot::Neck,
    EquipSlot::Chest,    EquipSlot::Legs,    EquipSlot::Feet,    EquipSlot::Wrists,
    EquipSlot::Hands,    EquipSlot::Finger1, EquipSlot::Finger2, EquipSlot::Back,
};

// The slot's key in equipment maps, also its debug text: "MainHand", "Finger1", ...
std::string_view equip_slot_key(EquipSlot slot);
// The slot as the tooltip shows it: "Main Hand", "Finger 1", ...
std::string_view equip_slot_display(EquipSlot slot);
// Exact, case-sensitive match against the twelve keys.
[[nodiscard]] std::optional<EquipSlot> equip_slot_from_key(std::string_view key);

using SlotList = std::vector<EquipSlot>;

// Slots the item may occupy whatever the class; none for unknown names and items that are not worn.
std::optional<SlotList> valid_equipment_slots(std::string_view item_name);
// Slots the item may occupy for a class ("Warrior", "Rogue", "Priest"); an empty list when the class may not
// wear it, none when the item is not worn at all.
std::optional<SlotList> valid_equipment_slots_for(std::string_view item_name, std::string_view class_name);
// Whether the class may wear the item in the slot; ignores what is already worn.
bool can_equip_in_slot(std::string_view item_name, std::string_view class_name, EquipSlot slot);
// A two-handed item in the main hand blocks the off hand.
bool offhand_blocked(const EquipmentMap& equipment);
// The free slot an item goes to: the preferred one when allowed and free, else the first free allowed slot.
std::optional<EquipSlot> empty_equipment_slot(const EquipmentMap& equipment, std::string_view item_name,
                                              std::string_view class_name,
                                              std::optional<EquipSlot> preferred);

struct AttackStats {
  int32_t damage = 0;
  DiceList dice;

  bool operator==(const AttackStats&) const = default;
};

// Flat damage and dice of one attack: strength, both hands' weapons, and a four-sided die per five strength.
AttackStats attack_stats(int32_t strength, const EquipmentMap& equipment);
// Seconds per attack, by the main-hand weapon.
float weapon_attack_speed(const EquipmentMap& equipment);
// " + 2d4 + 2d4"; empty for no dice.
std::string dice_suffix(const DiceList& dice);

int32_t total_armor(const EquipmentMap& equipment);
int32_t max_health_bonus(const EquipmentMap& equipment);
int32_t max_health(int32_t vitality, const EquipmentMap& equipment);
Stats stats_for(int32_t strength, int32_t vitality, const EquipmentMap& equipment);

// Orders vendor lists: bread, other goods, then equipment by its first slot; unknown names last.
uint32_t vendor_sort_order(std::string_view item_name);
// The image key of the main-hand item, "Fist01" when the hand is empty.
std::string_view main_hand_weapon_image(const EquipmentMap& equipment);

}  // namespace shared
