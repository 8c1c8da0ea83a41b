/*
 * Checks the equipment rules as pure functions over item names, class names and a map from slot
 * key to item name. Slot keys and item names are plain strings here, so many cases probe what an
 * unknown name does: it adds no stats and blocks nothing. The later tests build on the earlier
 * rules: the slot list for a class decides which free slot is offered, and the attack values feed
 * the damage per second.
 */
#include "shared/equipment.hpp"

#include <gtest/gtest.h>

namespace shared {
namespace {

using S = EquipSlot;

TEST(EquipSlot, KeysAndDisplayTextsInIndexOrder) {
  // The row number is the enum value, so a slot added or moved in the enum needs the same change
  // here. The key and the display text differ where the text has a space, as in Finger1 and
  // "Finger 1".
  const std::array<std::pair<const char*, const char*>, 12> names{{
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
  for (std::size_t i = 0; i < names.size(); ++i) {
    const EquipSlot slot = ALL_EQUIP_SLOTS[i];
    EXPECT_EQ(static_cast<std::size_t>(slot), i);
    EXPECT_EQ(equip_slot_key(slot), names[i].first);
    EXPECT_EQ(equip_slot_display(slot), names[i].second);
    EXPECT_EQ(equip_slot_from_key(names[i].first), slot);
  }
}

TEST(EquipSlot, FromKeyIsExact) {
  EXPECT_EQ(equip_slot_from_key("Finger1"), S::Finger1);
  // Near misses: display texts, wrong case, a cut key, a trailing space and the empty string. The
  // match is exact, with no trimming or case folding.
  for (const char* miss : {"Finger 1", "finger1", "Finger", "", "Main Hand", "MainHand "}) {
    EXPECT_EQ(equip_slot_from_key(miss), std::nullopt) << miss;
  }
}

TEST(ValidEquipmentSlots, ClassRulesForHandsAndArmour) {
  struct Case {
    const char* item;
    const char* class_name;
    std::optional<SlotList> slots;
  };
  // An empty list and nullopt mean different things: the first is equipment this class may not
  // use, the second an item that is no equipment at all or is unknown. So Sword_04 gives a Rogue
  // an empty list, while Bread gives nullopt.
  const std::vector<Case> cases{
      {"Sword_04", "Rogue", SlotList{}},
      {"Sword_04", "Priest", SlotList{}},
      {"Sword_04", "Warrior", SlotList{S::MainHand}},
      {"Shield_04", "Warrior", SlotList{S::OffHand}},
      {"Shield_04", "Rogue", SlotList{}},
      {"Dagger_04", "Rogue", SlotList{S::MainHand, S::OffHand}},
      {"Dagger_04", "Warrior", SlotList{S::MainHand}},
      {"Dagger_04", "Priest", SlotList{}},
      {"Dagger_04", "Bard", SlotList{S::MainHand}},
      {"Staff_04", "Priest", SlotList{S::MainHand}},
      {"Staff_04", "Warrior", SlotList{S::MainHand}},
      {"Staff_04", "Rogue", SlotList{}},
      {"Chain_Head_08", "Rogue", SlotList{}},
      {"Studded_Head_08", "Rogue", SlotList{S::Head}},
      {"Cloth_Head_08", "Priest", SlotList{S::Head}},
      {"Leather_Head_08", "Priest", SlotList{}},
      {"Plate_Chest_20", "Warrior", SlotList{S::Chest}},
      {"Leather_Feet_04", "warrior", SlotList{}},
      {"Cloak_04", "Priest", SlotList{S::Back}},
      {"Pickaxe_01", "Priest", SlotList{S::MainHand}},
      {"Bread", "Warrior", std::nullopt},
      {"Nothing", "Warrior", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valid_equipment_slots_for(c.item, c.class_name), c.slots) << c.item << " / " << c.class_name;
  }
  EXPECT_EQ(valid_equipment_slots("Bread"), std::nullopt);
  EXPECT_EQ(valid_equipment_slots("Nothing"), std::nullopt);
  // Without a class the dagger goes in the main hand alone; the off hand is opened by the Rogue's
  // rule above.
  EXPECT_EQ(valid_equipment_slots("Dagger_04"), SlotList{S::MainHand});
  EXPECT_EQ(valid_equipment_slots("Plate_Wrists_04"), SlotList{S::Wrists});
}

TEST(CanEquipInSlot, FollowsTheClassSlotList) {
  EXPECT_TRUE(can_equip_in_slot("Dagger_04", "Rogue", S::OffHand));
  EXPECT_FALSE(can_equip_in_slot("Dagger_04", "Warrior", S::OffHand));
  EXPECT_FALSE(can_equip_in_slot("Sword_04", "Rogue", S::MainHand));
  EXPECT_FALSE(can_equip_in_slot("Bread", "Warrior", S::MainHand));
  EXPECT_TRUE(can_equip_in_slot("Cloth_Legs_04", "Priest", S::Legs));
}

TEST(EmptyEquipmentSlot, RespectsBlockedOffHandAndTakenSlots) {
  // The staff blocks the off hand just when it sits under the MainHand key; an unknown main-hand
  // item leaves it free.
  EXPECT_FALSE(offhand_blocked({}));
  EXPECT_FALSE(offhand_blocked({{"MainHand", "Unknown_Item"}}));
  EXPECT_FALSE(offhand_blocked({{"OffHand", "Staff_04"}}));
  EXPECT_TRUE(offhand_blocked({{"MainHand", "Staff_04"}}));

  // The off hand is empty and a Warrior may hold the shield, but the staff blocks it, so no slot
  // is left.
  EXPECT_EQ(empty_equipment_slot({{"MainHand", "Staff_04"}}, "Shield_04", "Warrior", std::nullopt),
            std::nullopt);
  EXPECT_EQ(empty_equipment_slot({{"MainHand", "Sword_04"}}, "Shield_04", "Warrior", std::nullopt),
            S::OffHand);
  EXPECT_EQ(empty_equipment_slot({{"MainHand", "Dagger_04"}}, "Dagger_08", "Rogue", std::nullopt),
            S::OffHand);
  // The last argument is a preferred slot. Here it is taken, so the search falls back to the other
  // valid one; next it is free and wins over the main hand; then Head does not fit a dagger and is
  // ignored.
  EXPECT_EQ(empty_equipment_slot({{"MainHand", "Dagger_04"}}, "Dagger_08", "Rogue", S::MainHand), S::OffHand);
  EXPECT_EQ(empty_equipment_slot({}, "Dagger_08", "Rogue", S::OffHand), S::OffHand);
  EXPECT_EQ(empty_equipment_slot({}, "Dagger_08", "Rogue", S::Head), S::MainHand);
  // A taken slot is not offered for a swap: the sword's one slot is full, so the answer is
  // nullopt.
  EXPECT_EQ(empty_equipment_slot({{"MainHand", "Sword_04"}}, "Sword_08", "Warrior", std::nullopt),
            std::nullopt);
  EXPECT_EQ(empty_equipment_slot({}, "Sword_08", "Rogue", std::nullopt), std::nullopt);
  EXPECT_EQ(empty_equipment_slot({}, "Bread", "Rogue", std::nullopt), std::nullopt);
}

TEST(AttackStats, AddsBothHandsAndStrengthDice) {
  // Strength counts one to one as flat damage and gives a d4 per full 5 points. With 10 strength
  // the sword brings the flat part to 16, and one of the two 2d4 pairs comes from strength. At 4
  // there are no dice yet, at 5 there is 1d4.
  EXPECT_EQ(attack_stats(10, {{"MainHand", "Sword_04"}}), (AttackStats{16, {{2, 4}, {2, 4}}}));
  EXPECT_EQ(attack_stats(4, {}), (AttackStats{4, {}}));
  EXPECT_EQ(attack_stats(5, {}), (AttackStats{5, {{1, 4}}}));
  EXPECT_EQ(attack_stats(3, {{"MainHand", "Dagger_04"}, {"OffHand", "Dagger_08"}}),
            (AttackStats{3, {{2, 4}, {4, 4}}}));
  EXPECT_EQ(attack_stats(0, {{"MainHand", "Pickaxe_01"}, {"OffHand", "Shield_04"}}),
            (AttackStats{3, {{1, 4}}}));
  EXPECT_EQ(attack_stats(2, {{"MainHand", "Gone_Item"}}), (AttackStats{2, {}}));
}

TEST(WeaponAttackSpeed, ByMainHandKind) {
  EXPECT_EQ(weapon_attack_speed({}), 2.0f);
  EXPECT_EQ(weapon_attack_speed({{"MainHand", "Gone_Item"}}), 2.0f);
  EXPECT_EQ(weapon_attack_speed({{"MainHand", "Pickaxe_01"}}), 2.5f);
  EXPECT_EQ(weapon_attack_speed({{"MainHand", "Sword_04"}}), 2.5f);
  EXPECT_EQ(weapon_attack_speed({{"MainHand", "Dagger_04"}}), 1.5f);
  EXPECT_EQ(weapon_attack_speed({{"MainHand", "Staff_04"}}), 4.0f);
  // A dagger in the off hand does not change the pace; the empty main hand keeps the default of
  // 2.0.
  EXPECT_EQ(weapon_attack_speed({{"OffHand", "Dagger_04"}}), 2.0f);
}

TEST(DiceSuffix, ConcatenatesEachPair) {
  EXPECT_EQ(dice_suffix({}), "");
  // Each pair carries its own leading " + ", so the suffix can follow a flat number directly and
  // an empty list adds nothing.
  EXPECT_EQ(dice_suffix({{2, 4}, {2, 4}}), " + 2d4 + 2d4");
  EXPECT_EQ(dice_suffix({{10, 4}}), " + 10d4");
}

TEST(StatsFor, DerivesArmourHealthAndDps) {
  const Stats sword = stats_for(10, 10, {{"MainHand", "Sword_04"}});
  EXPECT_EQ(sword.strength, 10);
  EXPECT_EQ(sword.vitality, 10);
  EXPECT_EQ(sword.armor, 0);
  EXPECT_EQ(sword.damage, 16);
  EXPECT_EQ(sword.dice, (DiceList{{2, 4}, {2, 4}}));
  EXPECT_EQ(sword.max_health, 100);
  // 2d4 averages 5, so the two pairs and the flat 16 make 26 per swing, and 26 / 2.5 seconds is
  // 10.4. The comparison is exact, so a change in the order of the float arithmetic can break it.
  EXPECT_EQ(sword.dps, (5.0f + 5.0f + 16.0f) / 2.5f);

  // Armour counts every known item whatever its key; unknown names count for nothing.
  const EquipmentMap worn{
      {"Head", "Plate_Head_04"}, {"Chest", "Plate_Chest_04"}, {"Trinket", "Cloak_04"}, {"Legs", "Gone_Item"}};
  EXPECT_EQ(total_armor(worn), 20 + 24 + 4);
  EXPECT_EQ(max_health_bonus(worn), 0);
  // Ten health per point of vitality, plus the bonus, which is 0 for these items.
  EXPECT_EQ(max_health(7, worn), 70);
  const Stats bare = stats_for(0, 3, worn);
  EXPECT_EQ(bare.armor, 48);
  EXPECT_EQ(bare.damage, 0);
  EXPECT_TRUE(bare.dice.empty());
  EXPECT_EQ(bare.dps, 0.0f);
}

TEST(VendorSortOrder, GoodsThenEquipmentBySlot) {
  // Equipment sorts at 10 plus its slot index: the pickaxe (MainHand, 0) at 10, the cloak (Back,
  // 11) at 21. Goods come before that and may share a key, and unknown names go last with 999.
  const std::array<std::pair<const char*, uint32_t>, 11> cases{{
      {"Bread", 1},
      {"Cheese", 2},
      {"GoldCoin", 2},
      {"House_Deed", 2},
      {"Pickaxe_01", 10},
      {"Shield_04", 11},
      {"Cloth_Head_04", 12},
      {"Leather_Feet_04", 16},
      {"Chain_Hands_04", 18},
      {"Cloak_04", 21},
      {"Unknown", 999},
  }};
  for (const auto& [name, key] : cases)
    EXPECT_EQ(vendor_sort_order(name), key) << name;
}

TEST(MainHandWeaponImage, FallsBackToFist) {
  EXPECT_EQ(main_hand_weapon_image({}), "Fist01");
  EXPECT_EQ(main_hand_weapon_image({{"MainHand", "Gone_Item"}}), "Fist01");
  EXPECT_EQ(main_hand_weapon_image({{"OffHand", "Sword_12"}}), "Fist01");
  // The image name is the item name in lower case, unlike the capitalised fallback.
  EXPECT_EQ(main_hand_weapon_image({{"MainHand", "Sword_12"}}), "sword_12");
}

}  // namespace
}  // namespace shared
