/*
 * These tests check the fixed world map: the kind of each tile, the props on it, and the heights
 * of tiles, corners and the ground between them. Some compare chosen places with known values,
 * while others walk the whole map and compare it with a second, simpler statement of the same rule
 * kept in this file. The queries read a map that is built once and shared, which baked() exposes,
 * whereas bake_map() makes a separate one to compare with it. Many height checks are exact to the
 * bit, so even a reordered multiplication in the map code can make them fail.
 */
#include "shared/map.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <latch>
#include <limits>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "shared/wyrand.hpp"

namespace shared {
namespace {

// Comparing bytes is stricter than == on floats, since 0.0 and -0.0 differ here, while a NaN
// equals the same NaN. The sizes are compared first so that memcmp cannot read past the shorter
// vector.
bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

bool same_map(const BakedMap& a, const BakedMap& b) {
  return a.tiles == b.tiles && a.props == b.props && same_bits(a.heights, b.heights) &&
         same_bits(a.vertex_heights, b.vertex_heights);
}

// Runs before any other query in its own process (each test is its own ctest case), so the threads race for
// the first build.
TEST(Map, ManyFirstCallersShareOneBuild) {
  constexpr int THREADS = 16;
  // Each thread waits here until all 16 have arrived, so their first calls happen as close
  // together as possible.
  std::latch start(THREADS);
  std::vector<const BakedMap*> seen(THREADS, nullptr);
  // The starting value differs from the expected Path, so an element that no thread wrote would be
  // noticed.
  std::vector<TileKind> kinds(THREADS, TileKind::Water);
  std::vector<std::thread> threads;
  for (int i = 0; i < THREADS; ++i)
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      // The tile query comes before baked(), so the race also covers a query as the very first
      // use.
      kinds[static_cast<size_t>(i)] = tile_kind(160, 498);
      seen[static_cast<size_t>(i)] = &baked();
    });
  for (std::thread& thread : threads)
    thread.join();
  for (int i = 0; i < THREADS; ++i) {
    EXPECT_EQ(seen[static_cast<size_t>(i)], seen[0]);
    EXPECT_EQ(kinds[static_cast<size_t>(i)], TileKind::Path);
  }
  // A second, independent build must give the same map, which shows that building it depends on
  // nothing but the code.
  EXPECT_TRUE(same_map(*seen[0], bake_map()));
}

TEST(Map, TileKindsAtLandmarks) {
  // Coordinates off the map count as Water, up to the limits of int32_t. Many rows come in
  // neighbouring pairs, such as x = 70 and 69 at y = 400, which pin the exact edge between two
  // kinds.
  const struct {
    int32_t x, y;
    TileKind kind;
  } cases[] = {
      {160, 498, TileKind::Path},   // path patch
      {162, 502, TileKind::Grass},  // the trade chest's tile
      {100, 400, TileKind::Grass},
      {70, 400, TileKind::Beach},
      {69, 400, TileKind::Water},
      {64, 400, TileKind::Water},
      {100, 300, TileKind::Water},  // the square's sea rows
      {100, 496, TileKind::Path},
      {100, 498, TileKind::Grass},  // main road and beside it
      {72, 497, TileKind::Path},
      {71, 497, TileKind::Wood},
      {247, 496, TileKind::Path},
      {248, 496, TileKind::Wood},
      {160, 510, TileKind::Wood},
      {43, 480, TileKind::Wood},
      {43, 455, TileKind::Desert},
      {45, 300, TileKind::Desert},
      {45, 250, TileKind::DeadGrass},
      {277, 210, TileKind::DarkMoss},
      {40, 170, TileKind::Crag},
      {40, 130, TileKind::Ash},
      {280, 90, TileKind::Snow},
      {40, 50, TileKind::Crypt},
      {29, 50, TileKind::Beach},
      {140, 530, TileKind::Path},
      {138, 530, TileKind::Grass},
      {137, 530, TileKind::Beach},
      {27, 490, TileKind::Water},
      {100, 100, TileKind::Water},
      {-1, 0, TileKind::Water},
      {320, 0, TileKind::Water},
      {0, 576, TileKind::Water},
      {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), TileKind::Water},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tile_kind(c.x, c.y), c.kind) << c.x << ", " << c.y;
}

TEST(Map, KindAndPropCountsOverTheWholeMap) {
  std::array<int, 12> kinds{};
  int trees = 0;
  int boulders = 0;
  for (int32_t y = 0; y < MAP_HEIGHT; ++y)
    for (int32_t x = 0; x < MAP_WIDTH; ++x) {
      ++kinds[static_cast<size_t>(tile_kind(x, y))];
      const std::optional<PropKind> prop = prop_at(x, y);
      // An optional compares directly with a value, and an empty one equals no kind, so tiles
      // without a prop add 0.
      trees += prop == PropKind::Tree ? 1 : 0;
      boulders += prop == PropKind::Boulder ? 1 : 0;
    }
  // The counts follow the order of TileKind and add up to 184,320, which is 320 × 576. A tile that
  // changes its kind therefore moves two of them.
  const std::array<int, 12> expected{128'068, 38'724, 572,   2'400, 6'920, 724,
                                     1'152,   1'152,  1'152, 1'152, 1'152, 1'152};
  EXPECT_EQ(kinds, expected);
  EXPECT_EQ(trees, 526);
  EXPECT_EQ(boulders, 556);
}

TEST(Map, PropsKeepOffTheChestTheOuterIsleAndBareGround) {
  EXPECT_EQ(prop_at(TRADE_CHEST_TILE.x, TRADE_CHEST_TILE.y), std::nullopt);
  // The ranges reach one tile past the outer isle on every side, whose land spans x 136 to 183 and
  // y 524 to 559.
  for (int32_t y = 523; y <= 560; ++y)
    for (int32_t x = 135; x <= 184; ++x)
      EXPECT_EQ(prop_at(x, y), std::nullopt) << x << ", " << y;
  for (int32_t y = 0; y < MAP_HEIGHT; ++y)
    for (int32_t x = 0; x < MAP_WIDTH; ++x) {
      const std::optional<PropKind> prop = prop_at(x, y);
      // Grass may hold either prop. Four of the bare kinds may hold boulders but no trees, dead
      // grass and dark moss the reverse, and whatever falls to the default, such as sand, roads,
      // wood, water and snow, holds nothing.
      switch (tile_kind(x, y)) {
        case TileKind::Grass:
          break;
        case TileKind::Desert:
        case TileKind::Crag:
        case TileKind::Ash:
        case TileKind::Crypt:
          EXPECT_NE(prop, PropKind::Tree) << x << ", " << y;
          break;
        case TileKind::DeadGrass:
        case TileKind::DarkMoss:
          EXPECT_NE(prop, PropKind::Boulder) << x << ", " << y;
          break;
        default:
          EXPECT_EQ(prop, std::nullopt) << x << ", " << y;
      }
    }
  EXPECT_EQ(prop_at(-1, 0), std::nullopt);
  EXPECT_EQ(prop_at(0, MAP_HEIGHT), std::nullopt);
}

TEST(Map, TileAndVertexHeights) {
  // Open sea drops by 0.2 for each tile away from land and stops at -0.8 from the fourth on. With
  // the shore at x = 70, x = 69 gives -0.2 and x = 67 gives -0.6, while x = 66 and x = 64 both
  // give -0.8.
  const struct {
    int32_t x, y;
    float height;
  } tiles[] = {
      {100, 400, 0.5f},   {160, 510, 0.2f},  {69, 400, -0.2f},  {68, 400, -0.4f}, {67, 400, -0.6f},
      {66, 400, -0.8f},   {64, 400, -0.8f},  {60, 494, -0.25f},  // shallows beside the road's bridge
      {158, 515, -0.25f}, {150, 522, -0.4f}, {135, 530, -0.2f},  // around the outer isle
      {27, 482, -0.2f},   {25, 482, -0.6f},  {20, 482, -0.8f},   // beside islet 0
      {60, 400, -0.6f},  // outside the square, three tiles from an islet
      {100, 515, -0.8f},  {-1, 0, -0.8f},    {320, 0, -0.8f},   {0, 576, -0.8f},
  };
  // EXPECT_EQ compares floats exactly, so a result that is merely close fails.
  for (const auto& c : tiles)
    EXPECT_EQ(tile_height(c.x, c.y), c.height) << c.x << ", " << c.y;

  // A corner takes the lowest of its four tiles unless wood is involved: corner (70, 400) touches
  // the water at x = 69 and gets -0.2, although the tiles on its other side are land. Corners run
  // one further than tiles, so (320, 576) is still on the grid.
  const struct {
    int32_t x, y;
    float height;
  } vertices[] = {
      {70, 400, -0.2f},  {69, 400, -0.4f}, {160, 510, 0.2f},  // deck inside a bridge
      {159, 504, 0.5f},                                       // bridge end on land
      {159, 515, 0.2f},  // bridge edge over shallows: never below the deck
      {320, 576, -0.8f}, {0, 0, -0.8f},    {321, 0, -0.8f},
      {0, 577, -0.8f},   {-1, 0, -0.8f},   {std::numeric_limits<int32_t>::max(), 0, -0.8f},
  };
  for (const auto& c : vertices)
    EXPECT_EQ(vertex_height(c.x, c.y), c.height) << c.x << ", " << c.y;
}

// The sea's depth by its first-match rule, written straight from the distances.
float reference_sea_height(int32_t x, int32_t y) {
  // Takes an origin and a size, with the far edges excluded. The chebyshev helper below takes two
  // corners that are both included.
  const auto in = [&](int32_t x0, int32_t y0, int32_t w, int32_t h) {
    return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
  };
  // The shallows around bridges come first, because they keep their fixed depth however near or
  // far the land is.
  if (in(56, 494, 16, 6) || in(248, 494, 16, 6) || in(154, 504, 12, 22)) return -0.25f;
  // The bridges between islets repeat every 40 rows in both columns: k = 0 covers y 471 to 483 and
  // k = 10 covers y 71 to 83.
  for (int32_t k = 0; k <= 10; ++k)
    if (in(39, 471 - 40 * k, 8, 13) || in(273, 471 - 40 * k, 8, 13)) return -0.25f;
  int32_t distance = 0;
  if (in(64, 320, 192, 192)) {
    // Inside the square only its own shore counts. The land spans x 70 to 249 and y 326 to 505, so
    // each term is the distance past one side and the largest wins: at (67, 400) they are 3, -182,
    // -74 and -105, which gives 3.
    distance = std::max({70 - x, x - 249, 326 - y, y - 505});
  } else {
    const auto chebyshev = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
      // The larger of the horizontal and vertical gaps to a rectangle, or 0 inside it, so a
      // diagonal step counts as one tile.
      return std::max({0, x0 - x, x - x1, y0 - y, y - y1});
    };
    distance = chebyshev(136, 524, 183, 559);
    // Two columns of twelve islets, each 30 by 30 tiles and 40 rows apart. The nearest of them or
    // the outer isle sets the depth.
    for (int32_t i = 0; i < 12; ++i)
      for (const int32_t x0 : {28, 262})
        distance = std::min(distance, chebyshev(x0, 482 - 40 * i, x0 + 29, 511 - 40 * i));
  }
  // Water next to land has distance 1 and everything from 4 on is equally deep. The factors stay
  // in this order because the result is compared bit for bit, and another order could round
  // differently.
  return static_cast<float>(std::clamp(distance, 1, 4)) * -0.25f * 0.8f;
}

TEST(Map, SeaDepthFollowsTheNearestLandEverywhere) {
  for (int32_t y = 0; y < MAP_HEIGHT; ++y)
    for (int32_t x = 0; x < MAP_WIDTH; ++x) {
      if (tile_kind(x, y) != TileKind::Water) continue;
      // Going through the bits makes the comparison exact even for the sign of zero, and the
      // assertion stops at the first wrong tile instead of reporting thousands.
      ASSERT_EQ(std::bit_cast<uint32_t>(tile_height(x, y)),
                std::bit_cast<uint32_t>(reference_sea_height(x, y)))
          << x << ", " << y;
    }
}

// A corner by its rule, from the public tile queries: the lowest non-wood tile of the four, wood never
// lowering it and a deck corner never below the deck.
float reference_vertex_height(int32_t vx, int32_t vy) {
  // 0.5 is the height of plain land, the highest value a corner can have, so any lower tile
  // replaces it.
  float lowest = 0.5f;
  int wood = 0;
  for (const int32_t y : {vy - 1, vy})
    for (const int32_t x : {vx - 1, vx}) {
      // A tile beyond the map is never wood, but it still counts through tile_height, which gives
      // -0.8 there. This is what pulls the map's outermost corners down.
      const bool inside = x >= 0 && x < MAP_WIDTH && y >= 0 && y < MAP_HEIGHT;
      if (inside && tile_kind(x, y) == TileKind::Wood)
        ++wood;
      else
        lowest = std::min(lowest, tile_height(x, y));
    }
  if (wood == 4) return 0.2f;
  // A deck corner over shallows would be -0.25 and is raised to 0.2, while a bridge end whose
  // other tiles are land stays at 0.5.
  return wood > 0 ? std::max(lowest, 0.2f) : lowest;
}

TEST(Map, VertexHeightsFollowTheirFourTilesEverywhere) {
  // Both loops include the upper bound, because a grid of tiles has one more corner than tiles in
  // each direction.
  for (int32_t vy = 0; vy <= MAP_HEIGHT; ++vy)
    for (int32_t vx = 0; vx <= MAP_WIDTH; ++vx)
      ASSERT_EQ(std::bit_cast<uint32_t>(vertex_height(vx, vy)),
                std::bit_cast<uint32_t>(reference_vertex_height(vx, vy)))
          << vx << ", " << vy;
}

TEST(Map, GroundHeightMeetsTheCornersAndBlendsBetweenThem) {
  const std::pair<int32_t, int32_t> points[] = {{100, 400}, {69, 400}, {70, 400}, {66, 400},  {160, 505},
                                                {159, 504}, {43, 470}, {0, 0},    {319, 575}, {320, 576}};
  for (const auto& [x, z] : points) {
    const float h00 = vertex_height(x, z), h10 = vertex_height(x + 1, z);
    const float h01 = vertex_height(x, z + 1), h11 = vertex_height(x + 1, z + 1);
    EXPECT_EQ(ground_height(static_cast<float>(x), static_cast<float>(z)), h00) << x << ", " << z;
    // The middle of a tile weighs its four corners equally. The small tolerance allows for the
    // sums being rounded in a different order.
    EXPECT_NEAR(ground_height(static_cast<float>(x) + 0.5f, static_cast<float>(z) + 0.5f),
                (h00 + h10 + h01 + h11) / 4.0f, 1e-6f)
        << x << ", " << z;
  }
  // Three quarters of the way up the shore slope from the corner at x = 69 (-0.4) to the one at x = 70
  // (-0.2): the blend is taken in its fixed order, so the exact bits are known.
  const float fx = 69.75f - 69.0f;
  // fx is exactly 0.75, so the height is 0.25 × -0.4 + 0.75 × -0.2 = -0.25. The point lies on the
  // corner row z = 400, so the two corners of the next row add only zeros.
  EXPECT_EQ(ground_height(69.75f, 400.0f), (-0.4f * (1.0f - fx) * 1.0f + -0.2f * fx * 1.0f) + 0.0f + 0.0f);
  EXPECT_FLOAT_EQ(ground_height(-5.5f, -7.25f), -0.8f);
  EXPECT_EQ(ground_height(1000.0f, 3.0f), -0.8f);
  // Far past the grid the corner indices saturate instead of wrapping.
  EXPECT_TRUE(std::isfinite(ground_height(3e9f, -3e9f)));
  // A NaN coordinate must come out as NaN rather than as some height.
  EXPECT_TRUE(std::isnan(ground_height(std::numeric_limits<float>::quiet_NaN(), 1.0f)));
}

TEST(Map, GenerateIslandListsEveryRow) {
  // The outer index is the row y and the inner one the column x, the reverse of the argument order
  // of tile_kind.
  const std::vector<std::vector<TileKind>> rows = generate_island();
  ASSERT_EQ(rows.size(), static_cast<size_t>(MAP_HEIGHT));
  for (int32_t y = 0; y < MAP_HEIGHT; ++y) {
    ASSERT_EQ(rows[static_cast<size_t>(y)].size(), static_cast<size_t>(MAP_WIDTH));
    for (int32_t x = 0; x < MAP_WIDTH; ++x)
      ASSERT_EQ(rows[static_cast<size_t>(y)][static_cast<size_t>(x)], tile_kind(x, y)) << x << ", " << y;
  }
}

TEST(Map, RandomPathPatchTileIsReproducibleAndCoversThePatch) {
  uint64_t left = 42;
  uint64_t right = 42;
  EXPECT_EQ(random_path_patch_tile(left), random_path_patch_tile(right));
  EXPECT_EQ(left, right);

  // One call uses exactly two draws, one for each axis. Code that shares the state depends on
  // this, since another number of draws would shift every later random result.
  uint64_t two_steps = 42;
  wyrand(two_steps);
  wyrand(two_steps);
  uint64_t state = 42;
  random_path_patch_tile(state);
  EXPECT_EQ(state, two_steps);

  // From state 0 the first offset is the top three bits of the first draw's low word.
  uint64_t zero = 0;
  uint64_t draws = 0;
  // Shifting 32 bits right by 29 leaves 0 to 7, so x runs from 156 to 163 and y from 494 to 501.
  // The x offset has to be drawn before the y offset.
  const int32_t first = static_cast<int32_t>(static_cast<uint32_t>(wyrand(draws)) >> 29);
  const int32_t second = static_cast<int32_t>(static_cast<uint32_t>(wyrand(draws)) >> 29);
  EXPECT_EQ(random_path_patch_tile(zero), (TileCoord{156 + first, 494 + second}));

  std::set<std::pair<int32_t, int32_t>> seen;
  for (int i = 0; i < 4000; ++i) {
    const TileCoord tile = random_path_patch_tile(state);
    ASSERT_GE(tile.x, 156);
    ASSERT_LE(tile.x, 163);
    ASSERT_GE(tile.y, 494);
    ASSERT_LE(tile.y, 501);
    seen.insert({tile.x, tile.y});
  }
  // The patch is 8 by 8 tiles, so 64 means that each was hit. The draws follow from the fixed
  // starting state, so the outcome is the same on every run.
  EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
}  // namespace shared
