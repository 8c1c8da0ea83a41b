/*
 * Checks the game rules for mob damage and loot, house deeds, class unlocks and character looks.
 * Damage rolls draw from a caller-owned 64-bit state that is advanced in place, so a fixed seed
 * makes a whole series repeatable. Deed names map to house kinds, and the kinds of houses given
 * determine the unlocked classes. Looks are cleaned in place, replacing unacceptable names and
 * colour components rather than reporting an error.
 */
#include "shared/rules.hpp"

#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace shared {
namespace {

TEST(MobKindDamage, GoblinFromStateZeroHitsFive) {
  uint64_t state = 0;
  EXPECT_EQ(mob_kind_damage(MobKind::Goblin, state), 5);
  // Pinning the state as well as the hit catches a change in the generator or in how far one roll
  // advances it, even if the damage happens to stay 5.
  EXPECT_EQ(state, 0x2d358dccaa6c78a5ULL);
}

TEST(MobKindDamage, SameStateSameRollsWithinTheKindsRange) {
  struct Range {
    MobKind kind;
    int32_t low;
    int32_t high;
  };
  const std::array<Range, 4> ranges{{
      {MobKind::Skeleton, 2, 5},
      {MobKind::Troll, 8, 17},
      {MobKind::DeathKnight, 15, 34},
      {MobKind::Lich, 18, 41},
  }};
  for (const Range& range : ranges) {
    // Two separate states with the same seed must stay in step, which would fail if a roll
    // depended on anything but the state passed in.
    uint64_t left = 42;
    uint64_t right = 42;
    bool saw_low = false;
    bool saw_high = false;
    // Enough rolls to reach both ends of the widest range, 18 to 41. The fixed seed gives the same
    // outcome on each run.
    for (int i = 0; i < 2000; ++i) {
      const int32_t hit = mob_kind_damage(range.kind, left);
      EXPECT_EQ(hit, mob_kind_damage(range.kind, right));
      EXPECT_GE(hit, range.low);
      EXPECT_LE(hit, range.high);
      saw_low = saw_low || hit == range.low;
      saw_high = saw_high || hit == range.high;
    }
    EXPECT_TRUE(saw_low && saw_high) << static_cast<int>(range.kind);
  }
}

// The text must agree with the rolled range: \"14 + 1d20\" for the death knight means 15 to 34, as
// in the test above.
TEST(MobKindDamageText, BaseAndDie) {
  EXPECT_EQ(mob_kind_damage_text(MobKind::Skeleton), "1 + 1d4");
  EXPECT_EQ(mob_kind_damage_text(MobKind::ShadowStalker), "11 + 1d16");
  EXPECT_EQ(mob_kind_damage_text(MobKind::DeathKnight), "14 + 1d20");
  EXPECT_EQ(mob_kind_damage_text(MobKind::Lich), "17 + 1d24");
}

// Comparing whole vectors also fixes the number of rules at one for these kinds.
TEST(MobKindLoot, OneCopperRulePerKind) {
  EXPECT_EQ(mob_kind_loot(MobKind::Skeleton), (std::vector<LootDrop>{{"Copper Coin", 1, 2, 0.40f}}));
  EXPECT_EQ(mob_kind_loot(MobKind::Orc), (std::vector<LootDrop>{{"Copper Coin", 2, 6, 0.65f}}));
  EXPECT_EQ(mob_kind_loot(MobKind::Minotaur), (std::vector<LootDrop>{{"Copper Coin", 7, 17, 0.95f}}));
  EXPECT_EQ(mob_kind_loot(MobKind::Lich), (std::vector<LootDrop>{{"Copper Coin", 10, 25, 1.0f}}));
}

TEST(HouseKindFromDeed, ExactDeedNamesOnly) {
  EXPECT_EQ(house_kind_from_deed("House_Deed"), HouseKind::House);
  EXPECT_EQ(house_kind_from_deed("Chapel_Deed"), HouseKind::Chapel);
  EXPECT_EQ(house_kind_from_deed("Tavern_Deed"), HouseKind::Tavern);
  // The misses cover wrong case, a space for the underscore, a trailing space, empty text and a
  // real item that is no deed.
  for (const char* miss : {"house_deed", "House Deed", "House_Deed ", "", "Bread"}) {
    EXPECT_EQ(house_kind_from_deed(miss), std::nullopt) << miss;
  }
}

TEST(UnlockedClasses, TavernAndChapelUnlockRogueAndPriest) {
  const auto house = [](HouseKind kind) {
    return HouseSnapshot{1, 2, kind, HouseFacing::South, "ann", "ann"};
  };
  using Names = std::vector<std::string>;
  EXPECT_EQ(unlocked_classes({}), (Names{"Warrior"}));
  EXPECT_EQ(unlocked_classes(std::vector{house(HouseKind::House)}), (Names{"Warrior"}));
  EXPECT_EQ(unlocked_classes(std::vector{house(HouseKind::Chapel)}), (Names{"Warrior", "Priest"}));
  EXPECT_EQ(unlocked_classes(std::vector{house(HouseKind::Tavern), house(HouseKind::Chapel)}),
            (Names{"Warrior", "Rogue", "Priest"}));
  // The result keeps its own order whatever the order of the houses: Rogue precedes Priest
  // although the chapel comes first. A plain house adds nothing.
  EXPECT_EQ(unlocked_classes(
                std::vector{house(HouseKind::Chapel), house(HouseKind::House), house(HouseKind::Tavern)}),
            (Names{"Warrior", "Rogue", "Priest"}));
}

TEST(SanitizeLook, KeepsOnlyKnownNames) {
  struct Case {
    CharLook given;
    CharLook cleaned;
  };
  const auto look = [](const char* body, const char* hair, const char* brows, const char* beard) {
    CharLook result;
    result.body = body;
    result.hair = hair;
    result.brows = brows;
    result.beard = beard;
    return result;
  };
  // An unusable body falls back to \"m\", while other rejected names become empty. A beard also
  // depends on the body: \"beard\" survives on \"m\" and is removed on \"f\".
  const std::vector<Case> cases{
      {look("M", "", "", ""), look("m", "", "", "")},
      {look("", "", "", ""), look("m", "", "", "")},
      {look("f", "Hair_Long", "brows_female", ""), look("f", "", "brows_female", "")},
      {look("m", "hair_buzzed_f", "brows_regular", "beard"),
       look("m", "hair_buzzed_f", "brows_regular", "beard")},
      {look("f", "hair_buns", "", "beard"), look("f", "hair_buns", "", "")},
      {look("m", "../../secret", "brows", "beard2"), look("m", "", "", "")},
      {look("m", "hair_simple_parted", "", ""), look("m", "hair_simple_parted", "", "")},
  };
  for (const Case& c : cases) {
    CharLook cleaned = c.given;
    sanitize_look(cleaned);
    EXPECT_EQ(cleaned, c.cleaned) << c.given.body << '/' << c.given.hair << '/' << c.given.brows << '/'
                                  << c.given.beard;
  }
}

// Bad components are reset to 1, not clamped to the nearest bound: 4.5 becomes 1, not 4. Each is
// judged alone, so 0.25 survives beside two bad ones. NaN makes every ordered comparison false, so
// a check written as c < 0 || c > 4 would let it through.
TEST(SanitizeLook, ColourComponentsOutsideZeroToFourBecomeOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  CharLook given;
  given.body = "m";
  given.skin = {-0.5f, 4.5f, inf};
  given.hair_color = {nan, -inf, 0.25f};
  sanitize_look(given);
  EXPECT_EQ(given.skin, (Colour{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(given.hair_color, (Colour{1.0f, 1.0f, 0.25f}));

  CharLook kept;
  kept.body = "f";
  kept.skin = {0.0f, -0.0f, 4.0f};
  sanitize_look(kept);
  EXPECT_EQ(kept.skin[0], 0.0f);
  // -0.0f compares equal to 0.0f, so only the sign bit shows that the component was left
  // untouched.
  EXPECT_TRUE(std::signbit(kept.skin[1]));
  EXPECT_EQ(kept.skin[2], 4.0f);
}

}  // namespace
}  // namespace shared
