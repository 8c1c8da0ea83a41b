/*
 * Checks the exact text of item tooltips in their detailed and short forms. Most tests pass an
 * item key to a helper that looks up and renders the definition, then compare the result with the
 * expected lines joined by newlines, so a missing, extra or reordered line fails. The expected
 * numbers repeat the item data, so a change to an item's stats has to be made here too.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/items.hpp"

namespace shared {
namespace {

std::string lines(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    // The separator goes in front of a part once there is text before it, so the result has no
    // trailing newline.
    if (!joined.empty()) joined += '\n';
    joined += part;
  }
  return joined;
}

std::string tooltip(const char* name, bool detailed) {
  const ItemDef* item = item_by_name(name);
  // ASSERT_NE can't be used in a function that returns a value, so this records the failure and
  // the next line returns an empty string instead of dereferencing null.
  EXPECT_NE(item, nullptr) << name;
  return item == nullptr ? std::string() : item->full_tooltip(detailed);
}

TEST(FullTooltip, DetailedWeaponLines) {
  // Dice and Damage must agree: 2d4 + 6 runs from 2 + 6 = 8 to 8 + 6 = 14.
  EXPECT_EQ(tooltip("Sword_04", true),
            lines({"Simple Sword", "Type : Equipment", "Slot : Main Hand", "Damage : 8 - 14", "Warrior only",
                   "Item Level : 4", "Dice : 2d4 + 6", "DPS : 4.4", "Price : 15c"}));
  EXPECT_EQ(tooltip("Dagger_08", true),
            lines({"Sturdy Dagger", "Type : Equipment", "Slot : Main Hand", "Damage : 4 - 16",
                   "Warrior & Rogue : also Off Hand", "Item Level : 8", "Dice : 4d4 + 0", "DPS : 6.7",
                   "Price : 1s"}));
  EXPECT_EQ(tooltip("Staff_08", true),
            lines({"Sturdy Staff", "Type : Equipment", "Slot : Two-Handed", "Damage : 16 - 28",
                   "Warrior & Priest", "Item Level : 8", "Dice : 4d4 + 12", "DPS : 5.5", "Price : 2s"}));
  EXPECT_EQ(tooltip("Pickaxe_01", true), lines({"Pickaxe", "Type : Equipment", "Slot : Main Hand",
                                                "Damage : 4 - 7", "Dice : 1d4 + 3", "DPS : 2.2"}));
}

// Quarters are exact in binary, so these are true ties: 8.25 goes down to 8.2, where rounding half
// up would give 8.3, while 2.75 goes up to 2.8.
TEST(FullTooltip, DpsHalfwayValuesGoToTheEvenDigit) {
  const std::vector<std::pair<const char*, const char*>> cases{
      {"Staff_12", "DPS : 8.2"},   // 8.25
      {"Staff_04", "DPS : 2.8"},   // 2.75
      {"Staff_20", "DPS : 13.8"},  // 13.75
      {"Staff_16", "DPS : 11.0"}, {"Dagger_20", "DPS : 16.7"}, {"Sword_20", "DPS : 22.0"},
  };
  for (const auto& [name, line] : cases) {
    const std::string text = tooltip(name, true);
    // The newline on each side demands a whole line, so a longer number such as 8.25 can't match
    // 8.2. It also means that DPS must not be the last line.
    EXPECT_NE(text.find(std::string("\n") + line + "\n"), std::string::npos) << name << ":\n" << text;
  }
}

TEST(FullTooltip, ShortFormKeepsDamageClassAndDescription) {
  EXPECT_EQ(tooltip("Sword_04", false), lines({"Simple Sword", "Type : Equipment", "Slot : Main Hand",
                                               "Damage : 8 - 14", "Warrior only"}));
  EXPECT_EQ(tooltip("Cloth_Head_04", false),
            lines({"Simple Cloth Hood", "Type : Equipment", "Slot : Head", "Armor : 2"}));
  EXPECT_EQ(tooltip("House_Deed", false),
            lines({"House Deed", "Type : Deed", "Right-click, then click a spot.",
                   "2x3 on grass, next to a road.", "+2 character slots."}));
}

TEST(FullTooltip, ArmourLinesAndPrices) {
  EXPECT_EQ(tooltip("Cloth_Head_04", true), lines({"Simple Cloth Hood", "Type : Equipment", "Slot : Head",
                                                   "Armor : 2", "Item Level : 4", "Price : 2c"}));
  EXPECT_EQ(tooltip("Leather_Chest_12", true),
            lines({"Fine Leather Jerkin", "Type : Equipment", "Slot : Chest", "Armor : 30", "Warrior & Rogue",
                   "Item Level : 12", "Price : 4s 17c"}));
  EXPECT_EQ(tooltip("Shield_16", true),
            lines({"Superior Shield", "Type : Equipment", "Slot : Off Hand", "Armor : 128", "Warrior only",
                   "Item Level : 16", "Price : 66s 66c"}));
  // Zero units are left out of a price, so this reads 2g and not 2g 0s 0c.
  EXPECT_EQ(tooltip("Plate_Wrists_20", true),
            lines({"Masterwork Plate Vambraces", "Type : Equipment", "Slot : Wrists", "Armor : 80",
                   "Warrior only", "Item Level : 20", "Price : 2g"}));
  EXPECT_EQ(tooltip("Cloak_20", true), lines({"Masterwork Cloak", "Type : Equipment", "Slot : Back",
                                              "Armor : 20", "Item Level : 20", "Price : 1g 50s"}));
}

TEST(FullTooltip, GoodsShowNameTypeAndDescriptionOnly) {
  for (const bool detailed : {false, true}) {
    EXPECT_EQ(tooltip("Bread", detailed),
              lines({"Bread", "Type : Food", "Restores 2 HP/s for 60s. Buff stops on combat."}));
    EXPECT_EQ(tooltip("Log_01", detailed), lines({"Log", "Type : Material", "Chopped from trees."}));
    EXPECT_EQ(tooltip("GoldCoin", detailed), lines({"GoldCoin", "Type : Currency", "Shiny!",
                                                    "Right-click : convert the stack to copper (1:1)."}));
  }
}

TEST(FullTooltip, UnknownSlotKeyIsShownAsItStands) {
  ItemDef ring = *item_by_name("Cloak_04");
  ring.equip_slot = "Finger";
  // With armor and level at zero, the Armor, Item Level and Price lines must all disappear, even
  // in the detailed form.
  ring.armor = 0;
  ring.level = 0;
  EXPECT_EQ(ring.full_tooltip(true), lines({"Simple Cloak", "Type : Equipment", "Slot : Finger"}));
}

}  // namespace
}  // namespace shared
