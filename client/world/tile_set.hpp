#pragma once
// Ordered sets of tiles, sorted by x and then y, for the world's change comparisons.

#include <cstdint>
#include <set>

#include "shared/map.hpp"

namespace client {

struct TileOrder {
  bool operator()(const shared::TileCoord& a, const shared::TileCoord& b) const {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  }
};

using TileSet = std::set<shared::TileCoord, TileOrder>;

// Rounds towards minus infinity, also for negative tiles.
constexpr int32_t floor_div(int32_t value, int32_t divisor) {
  const int32_t quotient = value / divisor;
  return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

}  // namespace client
