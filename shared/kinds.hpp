#pragma once
// The small enumerations that requests, snapshots and the game rules share. On the wire each is its 0-based
// declaration index, so the order below is the wire order and must never change.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace shared {

enum class TargetType : uint32_t { Player, Mob, Npc, None, Node, Corpse };

enum class MobKind : uint32_t {
  Skeleton,
  Goblin,
  Orc,
  Ghoul,
  Troll,
  Golem,
  Banshee,
  ShadowStalker,
  Minotaur,
  DeathKnight,
  FrostGiant,
  Lich,
};

enum class HouseKind : uint32_t { House, Chapel, Tavern };

enum class HouseFacing : uint32_t { South, East };

inline constexpr std::array<std::string_view, 6> TARGET_TYPE_NAMES{"Player", "Mob",  "Npc",
                                                                   "None",   "Node", "Corpse"};
inline constexpr std::array<std::string_view, 12> MOB_KIND_NAMES{
    "Skeleton", "Goblin",        "Orc",      "Ghoul",       "Troll",      "Golem",
    "Banshee",  "ShadowStalker", "Minotaur", "DeathKnight", "FrostGiant", "Lich",
};
inline constexpr std::array<std::string_view, 3> HOUSE_KIND_NAMES{"House", "Chapel", "Tavern"};
inline constexpr std::array<std::string_view, 2> HOUSE_FACING_NAMES{"South", "East"};

// Found by argument-dependent lookup: the wire checks an index against the number of names, and the debug
// text prints them.
constexpr std::span<const std::string_view> variant_names(TargetType) {
  return TARGET_TYPE_NAMES;
}
constexpr std::span<const std::string_view> variant_names(MobKind) {
  return MOB_KIND_NAMES;
}
constexpr std::span<const std::string_view> variant_names(HouseKind) {
  return HOUSE_KIND_NAMES;
}
constexpr std::span<const std::string_view> variant_names(HouseFacing) {
  return HOUSE_FACING_NAMES;
}

// The variant's name as declared ("ShadowStalker"); empty for a value outside the enumeration.
template <class Kind>
requires requires(Kind kind) {
  variant_names(kind);
}
constexpr std::string_view kind_name(Kind kind) {
  const auto names = variant_names(kind);
  const auto index = static_cast<uint32_t>(kind);
  return index < names.size() ? names[index] : std::string_view{};
}

}  // namespace shared
