#pragma once
// Where buildings stand: the footprint of each kind and facing, the paved one-tile ring around it, and the
// placement check that the server decides with and the client previews with.
//
// A footprint (tx, ty, w, h) covers tx <= x < tx + w and ty <= y < ty + h; its anchor (tx, ty) is the corner
// with the smallest x and y, the tile a placed building travels with. Footprint and ring together are its
// covered rectangle, tx - 1..tx + w by ty - 1..ty + h.

#include <cstdint>
#include <span>
#include <vector>

#include "shared/kinds.hpp"
#include "shared/map.hpp"

namespace shared {

struct Footprint {
  int32_t tx = 0;
  int32_t ty = 0;
  int32_t w = 0;
  int32_t h = 0;

  bool operator==(const Footprint&) const = default;
};

struct HouseSize {
  int32_t w = 0;
  int32_t h = 0;

  bool operator==(const HouseSize&) const = default;
};

// Facing East turns the building a quarter, swapping width and depth.
HouseSize house_size(HouseKind kind, HouseFacing facing);

// Column by column: x ascending, and y ascending within a column.
std::vector<TileCoord> house_footprint(int32_t tx, int32_t ty, int32_t w, int32_t h);
// The covered rectangle in the same order, the footprint's tiles skipped; the corners are included.
std::vector<TileCoord> house_ring(int32_t tx, int32_t ty, int32_t w, int32_t h);

bool house_footprint_contains(int32_t tx, int32_t ty, int32_t w, int32_t h, int32_t x, int32_t y);
bool house_covers(int32_t tx, int32_t ty, int32_t w, int32_t h, int32_t x, int32_t y);

// A path tile of the map, or a tile of the paved ring of one of the footprints: buildings chain outward from
// the island's paths.
bool is_road_at(int32_t x, int32_t y, std::span<const Footprint> footprints);

// Whether a new building may stand on this footprint beside the `others` already placed: on grass inside the
// map, off the trade chest, off every other building and its ring, and touching a road.
bool house_spot_valid(int32_t tx, int32_t ty, int32_t w, int32_t h, std::span<const Footprint> others);

}  // namespace shared
