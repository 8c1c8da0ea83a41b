#pragma once
// The item catalogue: every item that exists, identified everywhere by its catalogue name alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace shared {

enum class ItemType : uint8_t { Food, Currency, Equipment, Material, Deed };
enum class HandKind : uint8_t { Sword, Dagger, Shield, Staff };
// Ordered from lightest to heaviest: class rules allow "every kind up to" one of them.
enum class ArmorKind : uint8_t { Cloth, Leather, Studded, Chain, Splint, Plate };
// One code per hand-made item in catalogue order; every generated piece of gear is `Gear`. No rule reads it.
enum class ItemKind : uint8_t {
  Bread,
  Cheese,
  GoldCoin,
  Pickaxe,
  Axe,
  Stone,
  Log,
  HouseDeed,
  ChapelDeed,
  TavernDeed,
  Gear,
};

// "Food", "Currency", ...: the type text of an `ItemStack` and of the tooltip.
std::string_view item_type_text(ItemType type);
// "Sword", "Dagger", "Shield", "Staff": the hand kind as it appears in grip keys.
std::string_view hand_kind_text(HandKind hand);

struct ItemDef {
  std::optional<std::string> equip_slot;  // slot key; "Finger" would mean either ring slot
  std::optional<std::string> use_action;  // "food_buff" or "place_house"
  std::string name;                       // catalogue key, unique
  std::string display_name;
  std::string image;  // icon and model key
  std::vector<std::string> description;
  int32_t stack_size = 1;
  int32_t damage_bonus = 0;
  int32_t dice_count = 0;
  int32_t dice_sides = 4;
  int32_t level = 0;
  int32_t armor = 0;
  int32_t health_bonus = 0;
  ItemKind kind = ItemKind::Gear;
  std::optional<ArmorKind> armor_kind;
  ItemType item_type = ItemType::Equipment;
  std::optional<HandKind> hand;
  bool stackable = false;
  bool two_handed = false;

  // The multi-line text the HUD shows for the item; `detailed` adds level, dice, DPS and price lines.
  std::string full_tooltip(bool detailed) const;
};

// The 205 generated pieces of gear, five item levels of 41 entries each.
std::vector<ItemDef> gen_gear();

// The whole catalogue (ten hand-made items, then the generated gear) and its index by name. Both are built
// once, on first use from any thread, and are read-only afterwards; references into them stay valid for the
// life of the process.
const std::vector<ItemDef>& ALL_ITEMS();
const std::unordered_map<std::string_view, const ItemDef*>& BY_NAME();

// Exact, case-sensitive lookup; nullptr for a name the catalogue does not hold.
const ItemDef* item_by_name(std::string_view name);

}  // namespace shared
