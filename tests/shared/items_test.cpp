/*
 * These tests fix the contents and order of the item catalogue and the exact-name lookup into it.
 * ALL_ITEMS returns one shared list, and item_by_name returns a pointer to an entry of that list,
 * or null on a miss. The order matters as well as the contents, because the tests address entries
 * by index and tie the first ten to the values of ItemKind. The gear tests compare names, texts
 * and numbers with tables written out by hand, and the last test checks that threads racing for
 * the first use all get the same list.
 */
#include "shared/items.hpp"

#include <array>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace shared {
namespace {

TEST(ItemCatalogue, HoldsTenHandMadeItemsThenFiveLevelsOfGear) {
  const auto& items = ALL_ITEMS();
  // 215 is 10 hand-made items plus 5 levels of 41 pieces, each level being 36 armour pieces and 5
  // others. Asserting the size first keeps the fixed indices below within the list.
  ASSERT_EQ(items.size(), 215u);
  const std::array<const char*, 10> hand_made{"Bread",       "Cheese",     "GoldCoin", "Pickaxe_01",
                                              "Axe_01",      "Stone_01",   "Log_01",   "House_Deed",
                                              "Chapel_Deed", "Tavern_Deed"};
  for (std::size_t i = 0; i < hand_made.size(); ++i) {
    EXPECT_EQ(items[i].name, hand_made[i]);
    // The numeric value of each hand-made kind equals its position in the catalogue, so the enum
    // and the list have to be reordered together.
    EXPECT_EQ(static_cast<int>(items[i].kind), static_cast<int>(i));
  }
  // Index 10 is the first generated piece, right after the hand-made items.
  EXPECT_EQ(items[10].name, "Cloth_Head_04");
  EXPECT_EQ(items[10].armor, 2);
  EXPECT_EQ(items[214].name, "Staff_20");
  // Each level ends with cloak, shield, sword, dagger, staff behind its 36 armour pieces.
  const std::array<const char*, 5> level_tail{"Cloak_04", "Shield_04", "Sword_04", "Dagger_04", "Staff_04"};
  // The first level starts at 10, so its tail sits at indices 46 to 50.
  for (std::size_t i = 0; i < level_tail.size(); ++i)
    EXPECT_EQ(items[10 + 36 + i].name, level_tail[i]);
  // A level is 41 entries long, so the second one starts at index 51.
  EXPECT_EQ(items[10 + 41].name, "Cloth_Head_08");

  // A set drops duplicates, so reaching 215 names at the end proves that no two items share one.
  std::set<std::string> names;
  for (const ItemDef& item : items) {
    names.insert(item.name);
    // The flag and the number must agree: an item is stackable exactly when its stack size is
    // above 1.
    EXPECT_EQ(item.stackable, item.stack_size > 1) << item.name;
    EXPECT_EQ(item.dice_sides, 4) << item.name;
    EXPECT_EQ(item.health_bonus, 0) << item.name;
  }
  EXPECT_EQ(names.size(), 215u);
}

TEST(ItemCatalogue, HandMadeItemsCarryTheirTexts) {
  const ItemDef* bread = item_by_name("Bread");
  // The assertion ends the test on a miss, before the pointer is read below.
  ASSERT_NE(bread, nullptr);
  EXPECT_EQ(bread->use_action, "food_buff");
  EXPECT_EQ(bread->item_type, ItemType::Food);
  EXPECT_EQ(bread->stack_size, 20);
  EXPECT_EQ(bread->description, std::vector<std::string>{"Restores 2 HP/s for 60s. Buff stops on combat."});

  const ItemDef* coin = item_by_name("GoldCoin");
  ASSERT_NE(coin, nullptr);
  EXPECT_EQ(coin->item_type, ItemType::Currency);
  EXPECT_EQ(coin->stack_size, 100);
  EXPECT_EQ(coin->description,
            (std::vector<std::string>{"Shiny!", "Right-click : convert the stack to copper (1:1)."}));

  const ItemDef* pickaxe = item_by_name("Pickaxe_01");
  ASSERT_NE(pickaxe, nullptr);
  EXPECT_EQ(pickaxe->display_name, "Pickaxe");
  EXPECT_EQ(pickaxe->image, "pickaxe_01");
  EXPECT_EQ(pickaxe->equip_slot, "MainHand");
  EXPECT_EQ(pickaxe->damage_bonus, 3);
  EXPECT_EQ(pickaxe->dice_count, 1);
  // Equipping into the main hand does not imply a hand kind: the pickaxe has a slot and a damage
  // bonus, yet its hand stays empty.
  EXPECT_FALSE(pickaxe->hand.has_value());
  EXPECT_FALSE(pickaxe->stackable);

  const ItemDef* stone = item_by_name("Stone_01");
  ASSERT_NE(stone, nullptr);
  // Image names do not follow one spelling: this one keeps its capital, while the pickaxe's is in
  // lower case.
  EXPECT_EQ(stone->image, "Stone_01");
  EXPECT_EQ(stone->display_name, "Stone");
  EXPECT_EQ(item_by_name("Log_01")->display_name, "Log");

  const ItemDef* tavern = item_by_name("Tavern_Deed");
  ASSERT_NE(tavern, nullptr);
  EXPECT_EQ(tavern->display_name, "Tavern Deed");
  EXPECT_EQ(tavern->image, "TavernDeed");
  EXPECT_EQ(tavern->use_action, "place_house");
  EXPECT_EQ(tavern->item_type, ItemType::Deed);
  EXPECT_EQ(tavern->description,
            (std::vector<std::string>{"Right-click, then click a spot.", "7x4 on grass, next to a road.",
                                      "No extra character slots."}));
}

TEST(ItemCatalogue, GearFollowsItsNamingAndNumbers) {
  // One row of expected gear values; hand stays empty for armour and cloaks, which have no hand
  // kind.
  struct Case {
    const char* name;
    const char* display_name;
    const char* slot;
    int32_t armor;
    int32_t damage_bonus;
    int32_t dice_count;
    std::optional<HandKind> hand;
    bool two_handed;
  };
  // The name's suffix picks both the wording and the scale: 04 Simple, 08 Sturdy, 12 Fine, 16
  // Superior, 20 Masterwork, with armour multiplied by 1 to 5. Chain_Chest_12 is therefore 3 × 16
  // = 48, and Shield_20 is 5 × 32 = 160.
  const std::array<Case, 9> cases{{
      {"Cloth_Head_04", "Simple Cloth Hood", "Head", 2, 0, 0, std::nullopt, false},
      {"Studded_Wrists_20", "Masterwork Studded Leather Bracers", "Wrists", 40, 0, 0, std::nullopt, false},
      {"Chain_Chest_12", "Fine Chainmail Hauberk", "Chest", 48, 0, 0, std::nullopt, false},
      {"Splint_Feet_16", "Superior Splint Mail Sabatons", "Feet", 56, 0, 0, std::nullopt, false},
      {"Cloak_08", "Sturdy Cloak", "Back", 8, 0, 0, std::nullopt, false},
      {"Shield_20", "Masterwork Shield", "OffHand", 160, 0, 0, HandKind::Shield, false},
      {"Sword_16", "Superior Sword", "MainHand", 0, 24, 8, HandKind::Sword, false},
      {"Dagger_12", "Fine Dagger", "MainHand", 0, 0, 6, HandKind::Dagger, false},
      {"Staff_20", "Masterwork Staff", "MainHand", 0, 30, 10, HandKind::Staff, true},
  }};
  for (const Case& c : cases) {
    const ItemDef* item = item_by_name(c.name);
    // The failure text carries the item's name, since the line number alone would not tell which
    // row went wrong.
    ASSERT_NE(item, nullptr) << c.name;
    EXPECT_EQ(item->display_name, c.display_name) << c.name;
    EXPECT_EQ(item->equip_slot, c.slot) << c.name;
    EXPECT_EQ(item->armor, c.armor) << c.name;
    EXPECT_EQ(item->damage_bonus, c.damage_bonus) << c.name;
    EXPECT_EQ(item->dice_count, c.dice_count) << c.name;
    EXPECT_EQ(item->hand, c.hand) << c.name;
    EXPECT_EQ(item->two_handed, c.two_handed) << c.name;
    EXPECT_EQ(item->kind, ItemKind::Gear) << c.name;
    EXPECT_EQ(item->item_type, ItemType::Equipment) << c.name;
    EXPECT_EQ(item->stack_size, 1) << c.name;
    EXPECT_FALSE(item->use_action.has_value()) << c.name;
    EXPECT_TRUE(item->description.empty()) << c.name;
  }
  // Gear images are the item's name in lower case.
  EXPECT_EQ(item_by_name("Plate_Wrists_20")->image, "plate_wrists_20");
  EXPECT_EQ(item_by_name("Leather_Legs_04")->armor_kind, ArmorKind::Leather);
}

TEST(ItemCatalogue, ArmourTablesAtLevelsFourAndTwenty) {
  const std::array<const char*, 6> kinds{"Cloth", "Leather", "Studded", "Chain", "Splint", "Plate"};
  const std::array<const char*, 6> slots{"Head", "Chest", "Legs", "Hands", "Feet", "Wrists"};
  // Rows follow kinds and columns follow slots, so both lists have to keep the order of this
  // table. Plate's chest, for example, is row 5, column 1, which is 24.
  const std::array<std::array<int32_t, 6>, 6> level_four{{
      {2, 6, 4, 2, 2, 2},
      {6, 10, 6, 4, 4, 4},
      {8, 12, 8, 8, 8, 8},
      {12, 16, 12, 10, 10, 10},
      {16, 18, 16, 14, 14, 14},
      {20, 24, 20, 16, 16, 16},
  }};
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (std::size_t s = 0; s < slots.size(); ++s) {
      // The level is always written with two digits; a name ending in _4 would not be found.
      const std::string name4 = std::string(kinds[k]) + "_" + slots[s] + "_04";
      const std::string name20 = std::string(kinds[k]) + "_" + slots[s] + "_20";
      ASSERT_NE(item_by_name(name4), nullptr) << name4;
      EXPECT_EQ(item_by_name(name4)->armor, level_four[k][s]) << name4;
      // Level 20 is the fifth step and armour grows in even steps, so Plate_Chest_20 must have 5 ×
      // 24 = 120.
      EXPECT_EQ(item_by_name(name20)->armor, 5 * level_four[k][s]) << name20;
    }
  }
  // Cloaks and shields carry no armour kind in their names, so the loops above do not reach them.
  EXPECT_EQ(item_by_name("Cloak_04")->armor, 4);
  EXPECT_EQ(item_by_name("Shield_04")->armor, 32);
  EXPECT_EQ(item_by_name("Shield_20")->armor, 160);
}

TEST(ItemByName, MatchesExactlyAndCaseSensitively) {
  EXPECT_NE(item_by_name("Bread"), nullptr);
  // The lookup neither trims spaces, folds case nor accepts a prefix, so each of these near misses
  // has to return null.
  for (const char* miss : {"bread", "Bread ", " Bread", "", "Sword_4", "Sword", "BREAD", "Copper Coin"}) {
    // The quotes make a leading or trailing space visible in the failure text.
    EXPECT_EQ(item_by_name(miss), nullptr) << '"' << miss << '"';
  }
}

TEST(ItemTypeText, NamesEveryType) {
  EXPECT_EQ(item_type_text(ItemType::Food), "Food");
  EXPECT_EQ(item_type_text(ItemType::Currency), "Currency");
  EXPECT_EQ(item_type_text(ItemType::Equipment), "Equipment");
  EXPECT_EQ(item_type_text(ItemType::Material), "Material");
  EXPECT_EQ(item_type_text(ItemType::Deed), "Deed");
  EXPECT_EQ(hand_kind_text(HandKind::Staff), "Staff");
}

TEST(ItemCatalogue, ConcurrentFirstUsersShareOneCatalogue) {
  // ctest runs each test in its own process, so these threads are the catalogue's first users.
  constexpr int thread_count = 16;
  // Both vectors get their full size up front, so each thread writes only its own element and
  // nothing is reallocated while they run. That is why no lock is needed.
  std::vector<const ItemDef*> seen(thread_count, nullptr);
  std::vector<const std::vector<ItemDef>*> lists(thread_count, nullptr);
  {
    // A jthread joins when it is destroyed, so closing this inner block waits for all threads
    // before the results are read.
    std::vector<std::jthread> threads;
    for (int i = 0; i < thread_count; ++i) {
      // The index is captured by value because the loop goes on changing i while the threads run.
      threads.emplace_back([i, &seen, &lists] {
        seen[i] = item_by_name("Staff_20");
        lists[i] = &ALL_ITEMS();
      });
    }
  }
  for (int i = 0; i < thread_count; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(lists[i], lists[0]);
  }
  ASSERT_NE(seen[0], nullptr);
  // Comparing addresses shows that the lookup points into the shared list and does not return a
  // copy.
  EXPECT_EQ(seen[0], &ALL_ITEMS()[214]);
}

}  // namespace
}  // namespace shared
