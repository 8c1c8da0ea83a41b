/*
 * Builds the item catalogue in memory and answers lookups by name. A short hand-written list comes
 * first, followed by gear generated from the level table crossed with armour kinds, slots and
 * weapon words, its armour and damage computed from the level. A lookup builds the name index on
 * first use, which in turn builds the list. The index holds views and pointers into the list, so
 * the list must not be altered or reallocated once built.
 */
#include "shared/items.hpp"

#include <array>
#include <cctype>

#include <fmt/format.h>

namespace shared {

namespace {

ItemDef hand_made(ItemKind kind, std::string name, std::string display_name, std::string image,
                  std::optional<std::string> equip_slot, std::optional<std::string> use_action, ItemType type,
                  int32_t stack_size, int32_t damage_bonus, int32_t dice_count,
                  std::vector<std::string> description) {
  // Fields without a parameter keep their defaults: level 0, no armour, four-sided dice, no hand
  // kind and not two-handed.
  ItemDef item;
  item.equip_slot = std::move(equip_slot);
  item.use_action = std::move(use_action);
  item.name = std::move(name);
  item.display_name = std::move(display_name);
  item.image = std::move(image);
  item.description = std::move(description);
  item.stack_size = stack_size;
  item.damage_bonus = damage_bonus;
  item.dice_count = dice_count;
  item.kind = kind;
  item.item_type = type;
  // Derived from the stack size so that the two cannot disagree: 20 is stackable, 1 is not.
  item.stackable = stack_size > 1;
  return item;
}

std::vector<ItemDef> hand_made_items() {
  const std::optional<std::string> none;
  const std::string food = "food_buff";
  const std::string place = "place_house";
  std::vector<ItemDef> items;
  // Room for the ten items here plus the 205 generated ones. `ALL_ITEMS` appends the gear to this
  // same vector, so the append needs no reallocation.
  items.reserve(215);
  items.push_back(hand_made(ItemKind::Bread, "Bread", "Bread", "Bread", none, food, ItemType::Food, 20, 0, 0,
                            {"Restores 2 HP/s for 60s. Buff stops on combat."}));
  items.push_back(hand_made(ItemKind::Cheese, "Cheese", "Cheese", "Cheese", none, food, ItemType::Food, 20, 0,
                            0, {"Restores 4 HP/s for 60s. Buff stops on combat."}));
  items.push_back(hand_made(ItemKind::GoldCoin, "GoldCoin", "GoldCoin", "GoldCoin", none, none,
                            ItemType::Currency, 100, 0, 0,
                            {"Shiny!", "Right-click : convert the stack to copper (1:1)."}));
  // The pickaxe and the axe go in the main hand but have no hand kind, unlike the generated
  // weapons.
  items.push_back(hand_made(ItemKind::Pickaxe, "Pickaxe_01", "Pickaxe", "pickaxe_01", "MainHand", none,
                            ItemType::Equipment, 1, 3, 1, {}));
  items.push_back(hand_made(ItemKind::Axe, "Axe_01", "Axe", "axe_01", "MainHand", none, ItemType::Equipment,
                            1, 3, 1, {}));
  items.push_back(hand_made(ItemKind::Stone, "Stone_01", "Stone", "Stone_01", none, none, ItemType::Material,
                            99, 0, 0, {"Mined from boulders."}));
  items.push_back(hand_made(ItemKind::Log, "Log_01", "Log", "Log_01", none, none, ItemType::Material, 99, 0,
                            0, {"Chopped from trees."}));
  // The sizes in the deed texts are the South-facing ones from the table in shared/houses.cpp,
  // typed out by hand. A change to that table does not reach these texts.
  items.push_back(hand_made(
      ItemKind::HouseDeed, "House_Deed", "House Deed", "HouseDeed", none, place, ItemType::Deed, 1, 0, 0,
      {"Right-click, then click a spot.", "2x3 on grass, next to a road.", "+2 character slots."}));
  items.push_back(hand_made(
      ItemKind::ChapelDeed, "Chapel_Deed", "Chapel Deed", "ChapelDeed", none, place, ItemType::Deed, 1, 0, 0,
      {"Right-click, then click a spot.", "4x6 on grass, next to a road.", "No extra character slots."}));
  items.push_back(hand_made(
      ItemKind::TavernDeed, "Tavern_Deed", "Tavern Deed", "TavernDeed", none, place, ItemType::Deed, 1, 0, 0,
      {"Right-click, then click a spot.", "7x4 on grass, next to a road.", "No extra character slots."}));
  return items;
}

// One gear tier: `digits` ends the catalogue name, `adjective` starts the display name and `level`
// drives the stats. Items are looked up by name, so changing `digits` renames the tier's whole
// set.
struct GearLevel {
  int32_t level;
  const char* digits;
  const char* adjective;
};
constexpr std::array<GearLevel, 5> GEAR_LEVELS{{
    {4, "04", "Simple"},
    {8, "08", "Sturdy"},
    {12, "12", "Fine"},
    {16, "16", "Superior"},
    {20, "20", "Masterwork"},
}};

// This array, the two word lists after it, the rows of `PIECE_NAMES` and the columns of
// `ARMOR_FACTORS` share one index per armour kind, so a kind must be added or moved in all of them
// together.
constexpr std::array<ArmorKind, 6> ARMOR_KINDS{ArmorKind::Cloth, ArmorKind::Leather, ArmorKind::Studded,
                                               ArmorKind::Chain, ArmorKind::Splint,  ArmorKind::Plate};
constexpr std::array<const char*, 6> ARMOR_NAME_WORDS{"Cloth", "Leather", "Studded",
                                                      "Chain", "Splint",  "Plate"};
// Shown to players, while the words above go into the catalogue name: "Studded_Chest_08" is
// displayed as "Sturdy Studded Leather Vest".
constexpr std::array<const char*, 6> ARMOR_DISPLAY_WORDS{"Cloth",     "Leather",     "Studded Leather",
                                                         "Chainmail", "Splint Mail", "Plate"};

// Armour slots in generation order.
constexpr std::array<const char*, 6> ARMOR_SLOTS{"Head", "Chest", "Legs", "Hands", "Feet", "Wrists"};

// Piece name by [kind][slot].
constexpr std::array<std::array<const char*, 6>, 6> PIECE_NAMES{{
    {"Hood", "Robe", "Trousers", "Mitts", "Shoes", "Wraps"},
    {"Cap", "Jerkin", "Pants", "Gloves", "Boots", "Bands"},
    {"Coif", "Vest", "Pants", "Gloves", "Boots", "Bracers"},
    {"Coif", "Hauberk", "Leggings", "Gauntlets", "Boots", "Bracers"},
    {"Helm", "Cuirass", "Greaves", "Gauntlets", "Sabatons", "Vambraces"},
    {"Greathelm", "Cuirass", "Greaves", "Gauntlets", "Sabatons", "Vambraces"},
}};

// Armour factor by [slot][kind]; a piece's armour is level * factor / 2.
constexpr std::array<std::array<int32_t, 6>, 6> ARMOR_FACTORS{{
    {1, 3, 4, 6, 8, 10},
    {3, 5, 6, 8, 9, 12},
    {2, 3, 4, 6, 8, 10},
    {1, 2, 4, 5, 7, 8},
    {1, 2, 4, 5, 7, 8},
    {1, 2, 4, 5, 7, 8},
}};

std::string lower_case(std::string_view text) {
  std::string lowered(text);
  // The cast to unsigned char matters because `tolower` is undefined for negative values other
  // than EOF, which a plain char may hold.
  for (char& c : lowered)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// Shared start for generated pieces. Kind, item type and stack size keep the `ItemDef` defaults,
// which are Gear, Equipment and 1; callers add armour, damage and hand afterwards.
ItemDef gear(std::string name, std::string display_name, std::string slot, int32_t level) {
  ItemDef item;
  // Must come before the move on the next line, which gives up the text of `name`. "Sword_04" gets
  // the image key "sword_04".
  item.image = lower_case(name);
  item.name = std::move(name);
  item.display_name = std::move(display_name);
  item.equip_slot = std::move(slot);
  item.level = level;
  return item;
}

// Cloak, shield and weapons: one piece per level, named by a single word ("Sword_04", "Simple Sword").
ItemDef level_piece(const GearLevel& tier, const char* word, const char* slot) {
  return gear(fmt::format("{}_{}", word, tier.digits), fmt::format("{} {}", tier.adjective, word), slot,
              tier.level);
}

ItemDef weapon(const GearLevel& tier, const char* word, HandKind hand, int32_t damage_bonus) {
  ItemDef item = level_piece(tier, word, "MainHand");
  item.damage_bonus = damage_bonus;
  // The levels are all even, so nothing is lost: level 4 rolls 2 dice and level 20 rolls 10.
  item.dice_count = tier.level / 2;
  item.hand = hand;
  return item;
}

}  // namespace

std::string_view item_type_text(ItemType type) {
  switch (type) {
    case ItemType::Food:
      return "Food";
    case ItemType::Currency:
      return "Currency";
    case ItemType::Equipment:
      return "Equipment";
    case ItemType::Material:
      return "Material";
    case ItemType::Deed:
      return "Deed";
  }
  // Reached just for a value outside the enumeration. With no default case, compilers can warn
  // when a new enumerator is not handled.
  return "";
}

std::string_view hand_kind_text(HandKind hand) {
  switch (hand) {
    case HandKind::Sword:
      return "Sword";
    case HandKind::Dagger:
      return "Dagger";
    case HandKind::Shield:
      return "Shield";
    case HandKind::Staff:
      return "Staff";
  }
  return "";
}

// Goes tier by tier, and within a tier kind by kind through the six slots, then cloak, shield,
// sword, dagger and staff. This order is also the order of the gear in `ALL_ITEMS`.
std::vector<ItemDef> gen_gear() {
  std::vector<ItemDef> items;
  // Each tier yields 6 kinds times 6 slots, which is 36 armour pieces, plus a cloak, a shield and
  // three weapons: 41.
  items.reserve(GEAR_LEVELS.size() * 41);
  for (const GearLevel& tier : GEAR_LEVELS) {
    const int32_t level = tier.level;
    for (std::size_t kind = 0; kind < ARMOR_KINDS.size(); ++kind) {
      for (std::size_t slot = 0; slot < ARMOR_SLOTS.size(); ++slot) {
        ItemDef piece =
            gear(fmt::format("{}_{}_{}", ARMOR_NAME_WORDS[kind], ARMOR_SLOTS[slot], tier.digits),
                 fmt::format("{} {} {}", tier.adjective, ARMOR_DISPLAY_WORDS[kind], PIECE_NAMES[kind][slot]),
                 ARMOR_SLOTS[slot], level);
        piece.armor_kind = ARMOR_KINDS[kind];
        // The factor table is indexed slot first, the reverse of `PIECE_NAMES`. Multiplying before
        // halving keeps odd factors exact: a level 4 leather cap has 4 * 3 / 2 = 6, while halving
        // the 3 first would give 4.
        piece.armor = level * ARMOR_FACTORS[slot][kind] / 2;
        items.push_back(std::move(piece));
      }
    }

    ItemDef cloak = level_piece(tier, "Cloak", "Back");
    // Same formula as the armour pieces with factor 2, so a cloak's armour equals its level; the
    // shield's factor 16 gives 8 per level, from 32 to 160.
    cloak.armor = level * 2 / 2;
    items.push_back(std::move(cloak));

    ItemDef shield = level_piece(tier, "Shield", "OffHand");
    shield.armor = level * 16 / 2;
    shield.hand = HandKind::Shield;
    items.push_back(std::move(shield));

    // The bonus is one and a half times the level, 6 at level 4 and 30 at level 20. The dagger has
    // the same dice but no bonus, and the staff matches the sword but takes both hands.
    items.push_back(weapon(tier, "Sword", HandKind::Sword, 3 * level / 2));
    items.push_back(weapon(tier, "Dagger", HandKind::Dagger, 0));
    ItemDef staff = weapon(tier, "Staff", HandKind::Staff, 3 * level / 2);
    staff.two_handed = true;
    items.push_back(std::move(staff));
  }
  return items;
}

const std::vector<ItemDef>& ALL_ITEMS() {
  // A function-local static: the first caller builds it while concurrent first callers wait.
  static const std::vector<ItemDef> items = [] {
    std::vector<ItemDef> all = hand_made_items();
    std::vector<ItemDef> generated = gen_gear();
    all.insert(all.end(), std::make_move_iterator(generated.begin()),
               std::make_move_iterator(generated.end()));
    return all;
  }();
  return items;
}

const std::unordered_map<std::string_view, const ItemDef*>& BY_NAME() {
  // Keys view the names inside ALL_ITEMS, which never changes after it is built.
  static const std::unordered_map<std::string_view, const ItemDef*> index = [] {
    // Fetching the list here completes it before the index, so at exit the index is destroyed
    // first and its views never outlive the names.
    const std::vector<ItemDef>& all = ALL_ITEMS();
    std::unordered_map<std::string_view, const ItemDef*> by_name;
    by_name.reserve(all.size());
    // `emplace` keeps the first entry for a repeated name, so a later duplicate would stay in the
    // list but could not be found by name.
    for (const ItemDef& item : all)
      by_name.emplace(item.name, &item);
    return by_name;
  }();
  return index;
}

const ItemDef* item_by_name(std::string_view name) {
  // The map compares the characters, not the view's address, so the caller's text need last just
  // for this call.
  const auto& index = BY_NAME();
  const auto found = index.find(name);
  return found == index.end() ? nullptr : found->second;
}

}  // namespace shared
