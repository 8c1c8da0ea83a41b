/*
 * Checks vendor prices, sell anchors and drop pools against literal values. The vendor tests build
 * catalogue names from a kind, an optional slot and a two-digit level, and go through price_of,
 * which looks the item up before pricing it. The remaining tests call the pricing and pool
 * functions directly with a level or a name. A price of zero and the absence of a value are
 * separate results here, so a change that merges them breaks these tests.
 */
#include "shared/prices.hpp"

#include <array>
#include <string>

#include <gtest/gtest.h>

namespace shared {
namespace {

// A missing item yields -1, which no table here expects, so the caller's comparison fails as well.
// EXPECT is used because gtest's ASSERT macros only work in functions returning void.
int64_t price_of(const std::string& name) {
  const ItemDef* item = item_by_name(name);
  EXPECT_NE(item, nullptr) << name;
  return item == nullptr ? -1 : vendor_price(*item);
}

TEST(VendorPrice, WeaponsCloaksAndGoods) {
  const std::array<std::pair<const char*, int64_t>, 9> cases{{
      {"Sword_04", 15},
      {"Shield_04", 26},
      {"Staff_20", 30000},
      {"Dagger_16", 2500},
      {"Cloak_12", 500},
      {"Bread", 0},
      {"GoldCoin", 0},
      {"Pickaxe_01", 0},
      {"House_Deed", 0},
  }};
  for (const auto& [name, price] : cases)
    EXPECT_EQ(price_of(name), price) << name;

  const std::array<const char*, 5> levels{"04", "08", "12", "16", "20"};
  // Level 20 is 1500 times level 4 for swords, staffs and daggers: 15 * 1500 = 22500. Shields show
  // that the fraction is dropped: 40000 / 1500 is 26.67, but the price is 26.
  const std::array<std::array<int64_t, 5>, 4> per_level{{
      {15, 150, 750, 3750, 22500},
      {26, 266, 1333, 6666, 40000},
      {20, 200, 1000, 5000, 30000},
      {10, 100, 500, 2500, 15000},
  }};
  for (std::size_t l = 0; l < levels.size(); ++l) {
    EXPECT_EQ(price_of(std::string("Sword_") + levels[l]), per_level[0][l]);
    EXPECT_EQ(price_of(std::string("Shield_") + levels[l]), per_level[1][l]);
    EXPECT_EQ(price_of(std::string("Staff_") + levels[l]), per_level[2][l]);
    EXPECT_EQ(price_of(std::string("Dagger_") + levels[l]), per_level[3][l]);
    // Cloaks cost the same as daggers, hence the shared row.
    EXPECT_EQ(price_of(std::string("Cloak_") + levels[l]), per_level[3][l]);
  }
}

TEST(VendorPrice, ArmourRoundsHalvesUp) {
  const std::array<const char*, 6> kinds{"Cloth", "Leather", "Studded", "Chain", "Splint", "Plate"};
  const std::array<const char*, 6> slots{"Head", "Chest", "Legs", "Hands", "Feet", "Wrists"};
  // Rows are kinds and columns are slots. Unlike shields, armour rounds to nearest: a plate head
  // piece costs 25000 at level 20, and 25000 / 1500 = 16.67 becomes 17 here.
  const std::array<std::array<int64_t, 6>, 6> level_four{{
      {2, 5, 3, 2, 2, 2},
      {5, 8, 5, 3, 3, 3},
      {7, 10, 7, 7, 7, 7},
      {10, 13, 10, 8, 8, 8},
      {13, 15, 13, 12, 12, 12},
      {17, 20, 17, 13, 13, 13},
  }};
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    for (std::size_t s = 0; s < slots.size(); ++s) {
      EXPECT_EQ(price_of(std::string(kinds[k]) + "_" + slots[s] + "_04"), level_four[k][s])
          << kinds[k] << slots[s];
    }
  }
  const std::array<int64_t, 6> plate_twenty{25000, 30000, 25000, 20000, 20000, 20000};
  for (std::size_t s = 0; s < slots.size(); ++s) {
    EXPECT_EQ(price_of(std::string("Plate_") + slots[s] + "_20"), plate_twenty[s]) << slots[s];
  }
}

// Being a multiple of four is not enough: 0, -4 and 24 lie outside the tiers and give 0.
TEST(DaggerPrice, OnlyTierLevelsHaveAPrice) {
  const std::array<std::pair<int32_t, int64_t>, 9> cases{
      {{4, 10}, {8, 100}, {12, 500}, {16, 2500}, {20, 15000}, {0, 0}, {5, 0}, {24, 0}, {-4, 0}}};
  for (const auto& [level, price] : cases)
    EXPECT_EQ(dagger_price(level), price) << level;
}

TEST(ItemSellAnchor, BasicGoodsGearRetiredNamesAndCoins) {
  EXPECT_EQ(item_sell_anchor("Bread"), 1);
  EXPECT_EQ(item_sell_anchor("Log_01"), 8);
  EXPECT_EQ(item_sell_anchor("Axe_01"), 20);
  EXPECT_EQ(item_sell_anchor("Sword_08"), 150);
  // An anchor of 0 is still a value, whereas the coin on the next line has none.
  EXPECT_EQ(item_sell_anchor("House_Deed"), 0);
  EXPECT_EQ(item_sell_anchor("GoldCoin"), std::nullopt);
  EXPECT_EQ(item_sell_anchor("Sword_Steel_01"), 500);
  EXPECT_EQ(item_sell_anchor("Helmet_Copper_01"), 10);
  EXPECT_EQ(item_sell_anchor("Bracers_Iron_01"), 100);
  EXPECT_EQ(item_sell_anchor("Legs_Steel_01"), std::nullopt);
  EXPECT_EQ(item_sell_anchor(""), std::nullopt);
  EXPECT_EQ(base_buy_price("Sword_04"), std::nullopt);
  EXPECT_EQ(base_buy_price("bread"), std::nullopt);
  EXPECT_EQ(retired_value("Sword_04"), std::nullopt);
}

// The level bound is exclusive: 4 gives nothing, 5 admits the level 4 gear, and 21 is needed to
// include level 20.
TEST(DropPool, HoldsTheGearOfLowerLevelsInCatalogueOrder) {
  EXPECT_TRUE(drop_pool(4).empty());
  EXPECT_TRUE(drop_pool(-1).empty());
  const auto level_five = drop_pool(5);
  // 41 matches the 6 * 6 armour pieces plus sword, shield, staff, dagger and cloak. Five levels
  // make 205.
  ASSERT_EQ(level_five.size(), 41u);
  EXPECT_EQ(level_five.front(), &ALL_ITEMS()[10]);
  EXPECT_EQ(level_five.back()->name, "Staff_04");
  EXPECT_EQ(drop_pool(20).size(), 4u * 41u);
  const auto everything = drop_pool(21);
  ASSERT_EQ(everything.size(), 205u);
  // Addresses are compared, so the pool must point into the catalogue itself; gear starts at index
  // 10.
  for (std::size_t i = 0; i < everything.size(); ++i)
    EXPECT_EQ(everything[i], &ALL_ITEMS()[10 + i]);
  EXPECT_EQ(drop_pool(1000).size(), 205u);
}

}  // namespace
}  // namespace shared
