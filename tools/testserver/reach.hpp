#pragma once
// How far a player may stand from what it uses. Each reach is the one the client checks before it asks, plus
// one unit: the server's position of the player runs a tick ahead of or behind the one the client measured.

#include "shared/snapshot.hpp"

namespace testserver {

inline constexpr float LAG_ALLOWANCE = 1.0f;
inline constexpr float VENDOR_REACH = 10.0f + LAG_ALLOWANCE;
inline constexpr float TRADE_CHEST_REACH = 6.0f + LAG_ALLOWANCE;
inline constexpr float CORPSE_REACH = 6.0f + LAG_ALLOWANCE;
inline constexpr float HOUSE_REACH = 10.0f + LAG_ALLOWANCE;
inline constexpr float HOUSE_CHEST_REACH = 8.0f + LAG_ALLOWANCE;
// A swing lands within this distance of the target's centre.
inline constexpr float MELEE_REACH = 2.5f;
// Measured by the server alone, from the tile's centre.
inline constexpr float GATHER_REACH = 3.0f;
inline constexpr float CAMPFIRE_REACH = 3.0f;

inline bool within_reach(shared::Vec2 from, shared::Vec2 to, float reach) {
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  return dx * dx + dy * dy <= reach * reach;
}

}  // namespace testserver
