#include "shared/houses.hpp"

#include <array>

namespace shared {
namespace {

// Inclusive bounds, wide so that no footprint near the integer limits can overflow; empty when x0 > x1 or
// y0 > y1.
struct Box {
  int64_t x0 = 0;
  int64_t y0 = 0;
  int64_t x1 = -1;
  int64_t y1 = -1;

  bool contains(int64_t x, int64_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  bool intersects(const Box& other) const {
    return x0 <= other.x1 && other.x0 <= x1 && y0 <= other.y1 && other.y0 <= y1 && x0 <= x1 && y0 <= y1 &&
           other.x0 <= other.x1 && other.y0 <= other.y1;
  }
};

Box footprint_box(int32_t tx, int32_t ty, int32_t w, int32_t h) {
  return {tx, ty, int64_t{tx} + w - 1, int64_t{ty} + h - 1};
}

Box covered_box(int32_t tx, int32_t ty, int32_t w, int32_t h) {
  return {int64_t{tx} - 1, int64_t{ty} - 1, int64_t{tx} + w, int64_t{ty} + h};
}

bool inside_map(int32_t x, int32_t y) {
  return x >= 0 && x < MAP_WIDTH && y >= 0 && y < MAP_HEIGHT;
}

Box footprint_box(const Footprint& f) {
  return footprint_box(f.tx, f.ty, f.w, f.h);
}
Box covered_box(const Footprint& f) {
  return covered_box(f.tx, f.ty, f.w, f.h);
}

// Width along x and depth along y when facing South, by `HouseKind` index.
constexpr std::array<HouseSize, 3> SOUTH_SIZES{HouseSize{2, 3}, HouseSize{4, 6}, HouseSize{7, 4}};

// Walks the covered rectangle column by column, y ascending within a column, skipping the footprint.
template <class Visit>
bool any_ring_tile(int32_t tx, int32_t ty, int32_t w, int32_t h, Visit&& visit) {
  const Box footprint = footprint_box(tx, ty, w, h);
  const Box covered = covered_box(tx, ty, w, h);
  for (int64_t x = covered.x0; x <= covered.x1; ++x)
    for (int64_t y = covered.y0; y <= covered.y1; ++y)
      if (!footprint.contains(x, y) && visit(static_cast<int32_t>(x), static_cast<int32_t>(y))) return true;
  return false;
}

}  // namespace

HouseSize house_size(HouseKind kind, HouseFacing facing) {
  const auto index = static_cast<uint32_t>(kind);
  if (index >= SOUTH_SIZES.size()) return {};
  const HouseSize south = SOUTH_SIZES[index];
  return facing == HouseFacing::East ? HouseSize{south.h, south.w} : south;
}

std::vector<TileCoord> house_footprint(int32_t tx, int32_t ty, int32_t w, int32_t h) {
  std::vector<TileCoord> tiles;
  const Box footprint = footprint_box(tx, ty, w, h);
  for (int64_t x = footprint.x0; x <= footprint.x1; ++x)
    for (int64_t y = footprint.y0; y <= footprint.y1; ++y)
      tiles.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
  return tiles;
}

std::vector<TileCoord> house_ring(int32_t tx, int32_t ty, int32_t w, int32_t h) {
  std::vector<TileCoord> tiles;
  any_ring_tile(tx, ty, w, h, [&tiles](int32_t x, int32_t y) {
    tiles.push_back({x, y});
    return false;
  });
  return tiles;
}

bool house_footprint_contains(int32_t tx, int32_t ty, int32_t w, int32_t h, int32_t x, int32_t y) {
  return footprint_box(tx, ty, w, h).contains(x, y);
}

bool house_covers(int32_t tx, int32_t ty, int32_t w, int32_t h, int32_t x, int32_t y) {
  return covered_box(tx, ty, w, h).contains(x, y);
}

bool is_road_at(int32_t x, int32_t y, std::span<const Footprint> footprints) {
  if (tile_kind(x, y) == TileKind::Path) return true;
  for (const Footprint& other : footprints)
    if (covered_box(other).contains(x, y) && !footprint_box(other).contains(x, y)) return true;
  return false;
}

bool house_spot_valid(int32_t tx, int32_t ty, int32_t w, int32_t h, std::span<const Footprint> others) {
  if (w < 1 || h < 1) return false;
  const Box footprint = footprint_box(tx, ty, w, h);
  const Box covered = covered_box(tx, ty, w, h);
  if (covered.contains(TRADE_CHEST_TILE.x, TRADE_CHEST_TILE.y)) return false;

  if (footprint.x0 < 0 || footprint.y0 < 0 || footprint.x1 >= MAP_WIDTH || footprint.y1 >= MAP_HEIGHT)
    return false;
  const std::vector<TileKind>& tiles = baked().tiles;
  for (int64_t y = footprint.y0; y <= footprint.y1; ++y)
    for (int64_t x = footprint.x0; x <= footprint.x1; ++x)
      if (tiles[static_cast<size_t>(y * MAP_WIDTH + x)] != TileKind::Grass) return false;

  // Against each other building: the footprint stays off its covered rectangle, and the covered rectangle
  // off its footprint, which (the first holding) is the same as the ring staying off it. Its ring is road,
  // and with both holding the new ring meets that ring exactly when the two covered rectangles meet.
  bool paved_by_neighbour = false;
  for (const Footprint& other : others) {
    const Box other_covered = covered_box(other);
    if (other_covered.intersects(footprint)) return false;
    if (footprint_box(other).intersects(covered)) return false;
    paved_by_neighbour = paved_by_neighbour || other_covered.intersects(covered);
  }
  if (paved_by_neighbour) return true;

  // Otherwise the road must be a path tile of the map; the footprint is grass, so only the ring can hold it.
  return any_ring_tile(tx, ty, w, h, [&tiles](int32_t x, int32_t y) {
    return inside_map(x, y) && tiles[static_cast<size_t>(y * MAP_WIDTH + x)] == TileKind::Path;
  });
}

}  // namespace shared
