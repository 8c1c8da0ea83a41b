#include "shared/houses.hpp"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace shared {
namespace {

constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
constexpr int32_t MIN = std::numeric_limits<int32_t>::min();

TEST(Houses, SizeByKindAndFacing) {
  const struct {
    HouseKind kind;
    HouseFacing facing;
    HouseSize size;
  } cases[] = {
      {HouseKind::House, HouseFacing::South, {2, 3}},  {HouseKind::House, HouseFacing::East, {3, 2}},
      {HouseKind::Chapel, HouseFacing::South, {4, 6}}, {HouseKind::Chapel, HouseFacing::East, {6, 4}},
      {HouseKind::Tavern, HouseFacing::South, {7, 4}}, {HouseKind::Tavern, HouseFacing::East, {4, 7}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(house_size(c.kind, c.facing), c.size)
        << static_cast<int>(c.kind) << " " << static_cast<int>(c.facing);
}

TEST(Houses, FootprintAndRingWalkColumnByColumn) {
  const std::vector<TileCoord> footprint{{10, 10}, {10, 11}, {10, 12}, {11, 10}, {11, 11}, {11, 12}};
  EXPECT_EQ(house_footprint(10, 10, 2, 3), footprint);
  const std::vector<TileCoord> ring{{9, 9},  {9, 10},  {9, 11}, {9, 12},  {9, 13},  {10, 9},  {10, 13},
                                    {11, 9}, {11, 13}, {12, 9}, {12, 10}, {12, 11}, {12, 12}, {12, 13}};
  EXPECT_EQ(house_ring(10, 10, 2, 3), ring);
  EXPECT_EQ(house_ring(50, 60, 7, 4).size(), 2u * (7 + 4) + 4);
  EXPECT_TRUE(house_footprint(10, 10, 0, 3).empty());
  EXPECT_TRUE(house_footprint(10, 10, 2, -1).empty());
}

TEST(Houses, CoversTheRingAndContainsOnlyTheFootprint) {
  for (const TileCoord corner : {TileCoord{9, 9}, TileCoord{12, 9}, TileCoord{9, 13}, TileCoord{12, 13}})
    EXPECT_TRUE(house_covers(10, 10, 2, 3, corner.x, corner.y)) << corner.x << ", " << corner.y;
  for (const TileCoord tile : house_ring(10, 10, 2, 3)) {
    EXPECT_TRUE(house_covers(10, 10, 2, 3, tile.x, tile.y));
    EXPECT_FALSE(house_footprint_contains(10, 10, 2, 3, tile.x, tile.y));
  }
  for (const TileCoord tile : house_footprint(10, 10, 2, 3))
    EXPECT_TRUE(house_footprint_contains(10, 10, 2, 3, tile.x, tile.y));
  for (const TileCoord outside : {TileCoord{8, 9}, TileCoord{13, 13}, TileCoord{10, 14}, TileCoord{10, 8}})
    EXPECT_FALSE(house_covers(10, 10, 2, 3, outside.x, outside.y)) << outside.x << ", " << outside.y;
  // Rectangles at the integer limits neither wrap around nor reach the other end.
  EXPECT_TRUE(house_covers(MAX, MAX, 1, 1, MAX, MAX));
  EXPECT_FALSE(house_covers(MAX, MAX, 1, 1, MIN, MIN));
  EXPECT_TRUE(house_footprint_contains(MAX - 1, 0, MAX, 1, MAX, 0));
  EXPECT_FALSE(house_covers(MIN, 0, 1, 1, MAX, 0));
}

TEST(Houses, RoadIsAPathTileOrAnotherBuildingsRing) {
  const std::vector<Footprint> placed{{100, 405, 2, 3}};
  EXPECT_TRUE(is_road_at(100, 496, {}));   // main road
  EXPECT_TRUE(is_road_at(160, 498, {}));   // path patch
  EXPECT_TRUE(is_road_at(140, 530, {}));   // the outer isle's path
  EXPECT_FALSE(is_road_at(100, 498, {}));  // grass
  EXPECT_FALSE(is_road_at(100, 404, {}));  // no building, no ring
  EXPECT_TRUE(is_road_at(100, 404, placed));
  EXPECT_TRUE(is_road_at(99, 404, placed));  // ring corner
  EXPECT_TRUE(is_road_at(102, 408, placed));
  EXPECT_FALSE(is_road_at(100, 405, placed));  // the building itself
  EXPECT_FALSE(is_road_at(103, 404, placed));
  EXPECT_FALSE(is_road_at(-1, 496, placed));
}

TEST(Houses, SpotValidity) {
  const HouseSize house = house_size(HouseKind::House, HouseFacing::South);
  const HouseSize tavern = house_size(HouseKind::Tavern, HouseFacing::South);
  const std::vector<Footprint> none;
  const std::vector<Footprint> one_house{{100, 405, house.w, house.h}};
  const struct {
    int32_t tx, ty;
    HouseSize size;
    const std::vector<Footprint>& others;
    bool valid;
  } cases[] = {
      {100, 498, house, none, true},   // its ring touches the road row y = 497
      {100, 493, house, none, true},   // its last row borders the road row y = 496
      {100, 492, house, none, false},  // the road is two rows away
      {100, 499, house, none, false},
      {100, 400, house, none, false},  // no road anywhere near
      {72, 498, house, none, true},    // at the road's ends
      {71, 498, house, none, false},   // beach
      {246, 498, house, none, true},
      {248, 498, house, none, false},
      {160, 503, house, none, false},  // covers the trade chest
      {161, 503, house, none, false},
      {155, 500, tavern, none, false},
      {143, 492, tavern, none, true},
      {100, 401, house, one_house, true},   // the old house's ring is its road
      {100, 402, house, one_house, false},  // reaches into the old house's ring
      {100, 400, house, one_house, false},  // the old ring is two rows away
      {103, 405, house, one_house, true},   // the two rings share a column
      {102, 405, house, one_house, false},
      {103, 409, house, one_house, true},  // corner to corner with the old ring
      {104, 409, house, one_house, false},
      {100, 498, {0, 3}, none, false},  // empty footprints never stand
      {100, 498, {2, 0}, none, false},
      {100, 498, {-2, 3}, none, false},
      {-1, 498, house, none, false},  // past the map's edges
      {MAX - 1, 498, house, none, false},
      {100, MAX, house, none, false},
      {MIN, MIN, house, none, false},
      {100, 498, {MAX, MAX}, none, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(house_spot_valid(c.tx, c.ty, c.size.w, c.size.h, c.others), c.valid)
        << c.tx << ", " << c.ty << " (" << c.size.w << " x " << c.size.h << ")";
}

}  // namespace
}  // namespace shared
