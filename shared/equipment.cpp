/*
 * Decides where an item may be worn and derives combat values from what is worn. Equipment maps
 * hold only names, so each rule looks the item up in the catalogue again. Slot questions narrow
 * step by step: the item's own slots, then the class's limits, then what is still free. The stats
 * combine attack dice, attack speed, armor and health bonuses computed separately from the same
 * map.
 */
#include "shared/equipment.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/items.hpp"

namespace shared {

namespace {

struct SlotNames {
  std::string_view key;
  std::string_view display;
};

// Indexed by the numeric value of EquipSlot, so the rows must stay in the order of that enum.
constexpr std::array<SlotNames, 12> SLOT_NAMES{{
    {"MainHand", "Main Hand"},
    {"OffHand", "Off Hand"},
    {"Head", "Head"},
    {"Neck", "Neck"},
    {"Chest", "Chest"},
    {"Legs", "Legs"},
    {"Feet", "Feet"},
    {"Wrists", "Wrists"},
    {"Hands", "Hands"},
    {"Finger1", "Finger 1"},
    {"Finger2", "Finger 2"},
    {"Back", "Back"},
}};

// Null means either an empty slot or a name the catalogue does not know; callers treat both alike.
const ItemDef* item_in(const EquipmentMap& equipment, std::string_view key) {
  const auto found = equipment.find(key);
  return found == equipment.end() ? nullptr : item_by_name(found->second);
}

bool contains(const SlotList& slots, EquipSlot slot) {
  return std::find(slots.begin(), slots.end(), slot) != slots.end();
}

// Looks only at the key, so an item unknown to the catalogue still occupies its slot.
bool worn(const EquipmentMap& equipment, EquipSlot slot) {
  return equipment.contains(equip_slot_key(slot));
}

bool armor_allowed(std::optional<ArmorKind> kind, std::string_view class_name) {
  if (!kind || *kind == ArmorKind::Cloth) return true;
  if (class_name == "Warrior") return true;
  // Relies on the declaration order of ArmorKind: kinds after Studded are refused. A class name
  // not listed here gets cloth only.
  if (class_name == "Rogue") return *kind <= ArmorKind::Studded;
  return false;
}

void add_hand_dice(const ItemDef* item, int32_t& damage, DiceList& dice) {
  if (item == nullptr) return;
  damage += item->damage_bonus;
  // An item without dice still adds its flat bonus above.
  if (item->dice_count >= 1) dice.emplace_back(item->dice_count, item->dice_sides);
}

}  // namespace

std::string_view equip_slot_key(EquipSlot slot) {
  return SLOT_NAMES[static_cast<std::size_t>(slot)].key;
}

std::string_view equip_slot_display(EquipSlot slot) {
  return SLOT_NAMES[static_cast<std::size_t>(slot)].display;
}

std::optional<EquipSlot> equip_slot_from_key(std::string_view key) {
  for (const EquipSlot slot : ALL_EQUIP_SLOTS) {
    if (equip_slot_key(slot) == key) return slot;
  }
  return std::nullopt;
}

std::optional<SlotList> valid_equipment_slots(std::string_view item_name) {
  const ItemDef* item = item_by_name(item_name);
  if (item == nullptr || item->item_type != ItemType::Equipment || !item->equip_slot) return std::nullopt;
  // "Finger" is no slot key but stands for two slots. Finger1 comes first and is therefore filled
  // first.
  if (*item->equip_slot == "Finger") return SlotList{EquipSlot::Finger1, EquipSlot::Finger2};
  const auto slot = equip_slot_from_key(*item->equip_slot);
  if (!slot) return std::nullopt;
  return SlotList{*slot};
}

std::optional<SlotList> valid_equipment_slots_for(std::string_view item_name, std::string_view class_name) {
  const ItemDef* item = item_by_name(item_name);
  if (item == nullptr) return std::nullopt;
  if (!armor_allowed(item->armor_kind, class_name)) return SlotList{};
  std::optional<SlotList> slots = valid_equipment_slots(item_name);
  if (!slots || !item->hand) return slots;
  // There is no default case, so a hand kind without one here would leave the slots open to every
  // class.
  switch (*item->hand) {
    case HandKind::Sword:
    case HandKind::Shield:
      if (class_name != "Warrior") slots->clear();
      break;
    case HandKind::Staff:
      if (class_name != "Priest" && class_name != "Warrior") slots->clear();
      break;
    case HandKind::Dagger:
      if (class_name == "Priest") {
        slots->clear();
      } else if (class_name == "Rogue") {
        // Appended after the item's own slot, so a search for a free slot tries that one first.
        slots->push_back(EquipSlot::OffHand);
      }
      break;
  }
  return slots;
}

bool can_equip_in_slot(std::string_view item_name, std::string_view class_name, EquipSlot slot) {
  const auto slots = valid_equipment_slots_for(item_name, class_name);
  return slots && contains(*slots, slot);
}

bool offhand_blocked(const EquipmentMap& equipment) {
  const ItemDef* main_hand = item_in(equipment, "MainHand");
  return main_hand != nullptr && main_hand->two_handed;
}

std::optional<EquipSlot> empty_equipment_slot(const EquipmentMap& equipment, std::string_view item_name,
                                              std::string_view class_name,
                                              std::optional<EquipSlot> preferred) {
  std::optional<SlotList> allowed = valid_equipment_slots_for(item_name, class_name);
  if (!allowed) return std::nullopt;
  // Removed before the preference is looked at, so a two-handed weapon rules out the off hand even
  // when it is asked for.
  if (offhand_blocked(equipment)) std::erase(*allowed, EquipSlot::OffHand);
  // A preference that cannot be met is not an error: with Finger1 preferred but taken, a ring goes
  // to Finger2 if that is free.
  if (preferred && contains(*allowed, *preferred) && !worn(equipment, *preferred)) return preferred;
  for (const EquipSlot slot : *allowed) {
    if (!worn(equipment, slot)) return slot;
  }
  return std::nullopt;
}

AttackStats attack_stats(int32_t strength, const EquipmentMap& equipment) {
  AttackStats attack{strength, {}};
  add_hand_dice(item_in(equipment, "MainHand"), attack.damage, attack.dice);
  add_hand_dice(item_in(equipment, "OffHand"), attack.damage, attack.dice);
  // Integer division: strength 12 adds 2d4. The guard keeps a strength below 5 from adding a die
  // entry with a count of zero or less.
  if (strength > 4) attack.dice.emplace_back(strength / 5, 4);
  return attack;
}

float weapon_attack_speed(const EquipmentMap& equipment) {
  const ItemDef* main_hand = item_in(equipment, "MainHand");
  // A main-hand name missing from the catalogue also gets the unarmed speed.
  if (main_hand == nullptr) return 2.0f;
  if (main_hand->hand == HandKind::Staff) return 4.0f;
  if (main_hand->hand == HandKind::Dagger) return 1.5f;
  return 2.5f;
}

std::string dice_suffix(const DiceList& dice) {
  std::string text;
  for (const auto& [count, sides] : dice)
    fmt::format_to(std::back_inserter(text), " + {}d{}", count, sides);
  return text;
}

int32_t total_armor(const EquipmentMap& equipment) {
  int32_t sum = 0;
  for (const auto& [key, name] : equipment) {
    // Unknown names add nothing to the sum.
    if (const ItemDef* item = item_by_name(name)) sum += item->armor;
  }
  return sum;
}

int32_t max_health_bonus(const EquipmentMap& equipment) {
  int32_t sum = 0;
  for (const auto& [key, name] : equipment) {
    if (const ItemDef* item = item_by_name(name)) sum += item->health_bonus;
  }
  return sum;
}

int32_t max_health(int32_t vitality, const EquipmentMap& equipment) {
  return 10 * vitality + max_health_bonus(equipment);
}

Stats stats_for(int32_t strength, int32_t vitality, const EquipmentMap& equipment) {
  AttackStats attack = attack_stats(strength, equipment);
  // f32 throughout and in this order, so that client and server show the same DPS.
  float average = 0.0f;
  for (const auto& [count, sides] : attack.dice) {
    // One die averages (sides + 1) / 2, so 2d4 adds 5 * 2 * 0.5 = 5.
    average += (static_cast<float>(sides) + 1.0f) * static_cast<float>(count) * 0.5f;
  }
  Stats stats;
  stats.strength = strength;
  stats.vitality = vitality;
  stats.armor = total_armor(equipment);
  stats.damage = attack.damage;
  stats.max_health = max_health_bonus(equipment) + 10 * vitality;
  // With strength 10 and nothing worn, damage is 10 and the dice are 2d4, so the result is (5 +
  // 10) / 2.0 = 7.5.
  stats.dps = (average + static_cast<float>(attack.damage)) / weapon_attack_speed(equipment);
  stats.dice = std::move(attack.dice);
  return stats;
}

uint32_t vendor_sort_order(std::string_view item_name) {
  const ItemDef* item = item_by_name(item_name);
  if (item == nullptr) return 999;
  if (item->name == "Bread") return 1;
  if (item->item_type != ItemType::Equipment) return 2;
  const auto slots = valid_equipment_slots(item_name);
  if (!slots || slots->empty()) return 3;
  // The offset keeps equipment behind the fixed ranks 1 to 3: a MainHand item gets 10 and a Back
  // item 21, still ahead of the 999 for unknown names.
  return 10 + static_cast<uint32_t>(slots->front());
}

std::string_view main_hand_weapon_image(const EquipmentMap& equipment) {
  const ItemDef* main_hand = item_in(equipment, "MainHand");
  return main_hand == nullptr ? std::string_view{"Fist01"} : std::string_view{main_hand->image};
}

}  // namespace shared
