/*
 * Answers rule questions from fixed tables and comparisons, and cleans a character's look in
 * place. The damage text, the damage roll and the loot of a mob kind read the same table row, so a
 * changed row alters what is shown and what is rolled together. The only state that advances is
 * the random generator's, which the caller owns and passes in.
 */
#include "shared/rules.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "shared/wyrand.hpp"

namespace shared {

namespace {

struct MobRule {
  int32_t base;
  uint32_t die;
  int32_t loot_min;
  int32_t loot_max;
  float loot_chance;
};

// By `MobKind` index.
constexpr std::array<MobRule, 12> MOB_RULES{{
    {1, 4, 1, 2, 0.40f},
    {2, 5, 1, 3, 0.50f},
    {4, 5, 2, 6, 0.65f},
    {5, 8, 3, 8, 0.75f},
    {7, 10, 4, 9, 0.80f},
    {8, 12, 5, 12, 0.90f},
    {10, 14, 5, 13, 0.90f},
    {11, 16, 6, 15, 0.95f},
    {13, 18, 7, 17, 0.95f},
    {14, 20, 8, 20, 1.0f},
    {16, 22, 9, 22, 1.0f},
    {17, 24, 10, 25, 1.0f},
}};

const MobRule& rule_of(MobKind kind) {
  // The kind is used as an index without a range check, so its numeric value must be below 12, and
  // a new kind needs a row at its own position.
  return MOB_RULES[static_cast<std::size_t>(kind)];
}

constexpr std::array<std::string_view, 5> HAIR_STYLES{"hair_long", "hair_buns", "hair_buzzed",
                                                      "hair_buzzed_f", "hair_simple_parted"};
constexpr std::array<std::string_view, 2> BROWS{"brows_female", "brows_regular"};
constexpr std::array<std::string_view, 1> BEARDS{"beard"};

template <std::size_t N>
void keep_if_allowed(Text& name, const std::array<std::string_view, N>& allowed) {
  // An empty name means that the part is absent and is kept; an unknown name is cleared to that
  // same state rather than reported.
  if (name.empty()) return;
  if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) name.clear();
}

// A component outside the range becomes 1, not the nearest bound: 4.5 turns into 1, while 0 and 4
// are kept.
void clean_colour(float& component) {
  // The negated test also catches NaN; -0.0 passes as zero.
  if (!(component >= 0.0f && component <= 4.0f)) component = 1.0f;
}

bool any_house_of(std::span<const HouseSnapshot> houses, HouseKind kind) {
  return std::any_of(houses.begin(), houses.end(),
                     [kind](const HouseSnapshot& house) { return house.kind == kind; });
}

}  // namespace

std::string mob_kind_damage_text(MobKind kind) {
  const MobRule& rule = rule_of(kind);
  return fmt::format("{} + 1d{}", rule.base, rule.die);
}

int32_t mob_kind_damage(MobKind kind, uint64_t& state) {
  const MobRule& rule = rule_of(kind);
  // The added 1 makes the die start at one: with base 1 and die 4, draws of 0 to 3 give hits of 2
  // to 5.
  return rule.base + 1 + static_cast<int32_t>(wyrand_below(state, rule.die));
}

std::vector<LootDrop> mob_kind_loot(MobKind kind) {
  const MobRule& rule = rule_of(kind);
  return {LootDrop{"Copper Coin", rule.loot_min, rule.loot_max, rule.loot_chance}};
}

std::optional<HouseKind> house_kind_from_deed(std::string_view item_name) {
  if (item_name == "House_Deed") return HouseKind::House;
  if (item_name == "Chapel_Deed") return HouseKind::Chapel;
  if (item_name == "Tavern_Deed") return HouseKind::Tavern;
  return std::nullopt;
}

std::vector<std::string> unlocked_classes(std::span<const HouseSnapshot> houses) {
  // The order of the list is fixed, and several taverns or chapels still add their class once.
  std::vector<std::string> classes{"Warrior"};
  if (any_house_of(houses, HouseKind::Tavern)) classes.emplace_back("Rogue");
  if (any_house_of(houses, HouseKind::Chapel)) classes.emplace_back("Priest");
  return classes;
}

void sanitize_look(CharLook& look) {
  if (look.body != "m" && look.body != "f") look.body = "m";
  keep_if_allowed(look.hair, HAIR_STYLES);
  keep_if_allowed(look.brows, BROWS);
  keep_if_allowed(look.beard, BEARDS);
  // Must follow the body check: an unknown body has become "m" by now and keeps an allowed beard.
  if (look.body == "f") look.beard.clear();
  for (float& component : look.skin)
    clean_colour(component);
  for (float& component : look.hair_color)
    clean_colour(component);
}

}  // namespace shared
