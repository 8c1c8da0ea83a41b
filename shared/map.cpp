#include "shared/map.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>

#include "shared/wyrand.hpp"

namespace shared {
namespace {

constexpr int32_t TILE_COUNT = MAP_WIDTH * MAP_HEIGHT;
constexpr int32_t VERTEX_COUNT = VERTEX_ROW * VERTEX_ROWS;

// Client and server must get bit-equal heights, so every height is an f32 computed in the same order.
constexpr float OPEN_SEA_HEIGHT = -0.8f;
constexpr float LAND_HEIGHT = 0.5f;
constexpr float BRIDGE_HEIGHT = 0.2f;
constexpr float SHALLOWS_HEIGHT = -0.25f;

// x0, y0, width, height; covers x0 <= x < x0 + width, y0 <= y < y0 + height.
struct Rect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t width = 0;
  int32_t height = 0;

  constexpr int32_t x1() const { return x0 + width - 1; }
  constexpr int32_t y1() const { return y0 + height - 1; }
  constexpr bool contains(int32_t x, int32_t y) const { return x >= x0 && x <= x1() && y >= y0 && y <= y1(); }
};

constexpr int32_t ISLETS_PER_COLUMN = 12;
constexpr int32_t ISLET_SIZE = 30;
constexpr std::array<int32_t, 2> ISLET_COLUMNS{28, 262};
constexpr int32_t FIRST_THEMED_ISLET = 6;  // islets from here on are of the kind whose value is their index

constexpr Rect islet(int32_t column_x0, int32_t index) {
  return {column_x0, 482 - 40 * index, ISLET_SIZE, ISLET_SIZE};
}

constexpr Rect MAIN_SQUARE{64, 320, 192, 192};
constexpr int32_t MAIN_WATER_BAND = 6;  // the square's outer rows stay sea, the next two are beach
constexpr int32_t MAIN_BEACH_BAND = 8;
// The island's land, which the square's water measures its depth from.
constexpr int32_t LAND_X0 = 70, LAND_X1 = 249, LAND_Y0 = 326, LAND_Y1 = 505;
constexpr Rect OUTER_ISLE{136, 524, 48, 36};
constexpr int32_t OUTER_ISLE_PATH_Y0 = 529, OUTER_ISLE_PATH_Y1 = 532, OUTER_ISLE_PATH_X0 = 139;
constexpr Rect PATH_PATCH{156, 494, 8, 8};
constexpr std::array<Rect, 2> MAIN_ROAD{Rect{72, 496, 84, 2}, Rect{164, 496, 84, 2}};
constexpr int32_t SHORE_WIDTH = 2;  // beach rows around islets and the outer isle
// The outer isle with a one-tile margin is kept clear of props.
constexpr Rect PROP_FREE_ISLE{135, 523, 50, 38};

constexpr std::array<Rect, 25> BRIDGES = [] {
  std::array<Rect, 25> bridges{};
  bridges[0] = {56, 496, 16, 2};
  bridges[1] = {248, 496, 16, 2};
  for (int32_t k = 0; k < 11; ++k) {
    bridges[2 + 2 * k] = {42, 470 - 40 * k, 2, 14};
    bridges[3 + 2 * k] = {276, 470 - 40 * k, 2, 14};
  }
  bridges[24] = {159, 504, 2, 22};
  return bridges;
}();

constexpr std::array<Rect, 25> SHALLOWS = [] {
  std::array<Rect, 25> shallows{};
  shallows[0] = {56, 494, 16, 6};
  shallows[1] = {248, 494, 16, 6};
  for (int32_t k = 0; k < 11; ++k) {
    shallows[2 + k] = {39, 471 - 40 * k, 8, 13};
    shallows[13 + k] = {273, 471 - 40 * k, 8, 13};
  }
  shallows[24] = {154, 504, 12, 22};
  return shallows;
}();

// The land areas outside the main square that the sea's depth is measured from.
constexpr std::array<Rect, 25> DEPTH_LAND = [] {
  std::array<Rect, 25> land{};
  size_t next = 0;
  for (const int32_t column : ISLET_COLUMNS)
    for (int32_t i = 0; i < ISLETS_PER_COLUMN; ++i)
      land[next++] = islet(column, i);
  land[next] = OUTER_ISLE;
  return land;
}();

constexpr int32_t tile_index(int32_t x, int32_t y) {
  return y * MAP_WIDTH + x;
}
constexpr bool inside_map(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x) < static_cast<uint32_t>(MAP_WIDTH) &&
         static_cast<uint32_t>(y) < static_cast<uint32_t>(MAP_HEIGHT);
}

// Paints a rectangle clipped to the map; kind_at(x, y) gives the new value.
template <class Value, class KindAt>
void paint(std::vector<Value>& cells, const Rect& rect, KindAt&& kind_at) {
  const int32_t x0 = std::max(rect.x0, 0), x1 = std::min(rect.x1(), MAP_WIDTH - 1);
  const int32_t y0 = std::max(rect.y0, 0), y1 = std::min(rect.y1(), MAP_HEIGHT - 1);
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x)
      cells[static_cast<size_t>(tile_index(x, y))] = kind_at(x, y);
}

// The tile rules are a first-match list; painting their areas from the last rule to the first gives the same
// map in one touch per tile. Open sea (x < 28, the edges, the square's far rows) is the ground everything is
// painted on, and the islets, the outer isle and the main square never overlap.
std::vector<TileKind> bake_tiles() {
  std::vector<TileKind> tiles(TILE_COUNT, TileKind::Water);
  paint(tiles, MAIN_SQUARE, [](int32_t x, int32_t y) {
    const int32_t edge =
        std::min({x - MAIN_SQUARE.x0, y - MAIN_SQUARE.y0, MAIN_SQUARE.x1() - x, MAIN_SQUARE.y1() - y});
    if (edge < MAIN_WATER_BAND) return TileKind::Water;
    if (edge < MAIN_BEACH_BAND) return TileKind::Beach;
    return TileKind::Grass;
  });
  paint(tiles, OUTER_ISLE, [](int32_t x, int32_t y) {
    const int32_t edge =
        std::min({x - OUTER_ISLE.x0, y - OUTER_ISLE.y0, OUTER_ISLE.x1() - x, OUTER_ISLE.y1() - y});
    if (edge < SHORE_WIDTH) return TileKind::Beach;
    if (y >= OUTER_ISLE_PATH_Y0 && y <= OUTER_ISLE_PATH_Y1 && x >= OUTER_ISLE_PATH_X0) return TileKind::Path;
    return TileKind::Grass;
  });
  for (const int32_t column : ISLET_COLUMNS) {
    for (int32_t i = 0; i < ISLETS_PER_COLUMN; ++i) {
      const Rect square = islet(column, i);
      const TileKind ground = i < FIRST_THEMED_ISLET ? TileKind::Grass : static_cast<TileKind>(i);
      paint(tiles, square, [&](int32_t x, int32_t y) {
        const int32_t dx = x - square.x0, dy = y - square.y0;
        const int32_t edge = std::min({dx, dy, ISLET_SIZE - 1 - dx, ISLET_SIZE - 1 - dy});
        if (edge < SHORE_WIDTH) return TileKind::Beach;
        if (dx >= 10 && dx <= 19 && dy >= 10 && dy <= 19) return TileKind::Desert;
        return ground;
      });
    }
  }
  for (const Rect& bridge : BRIDGES)
    paint(tiles, bridge, [](int32_t, int32_t) { return TileKind::Wood; });
  for (const Rect& road : MAIN_ROAD)
    paint(tiles, road, [](int32_t, int32_t) { return TileKind::Path; });
  paint(tiles, PATH_PATCH, [](int32_t, int32_t) { return TileKind::Path; });
  return tiles;
}

// Rolls below `trees` grow a tree, rolls from there below `boulders` a boulder; by `TileKind` value.
struct PropOdds {
  uint32_t trees = 0;
  uint32_t boulders = 0;
};
constexpr std::array<PropOdds, 12> PROP_ODDS{
    PropOdds{0, 0},    // Water
    PropOdds{14, 28},  // Grass
    PropOdds{0, 0},    // Path
    PropOdds{0, 10},   // Desert
    PropOdds{0, 0},    // Beach
    PropOdds{0, 0},    // Wood
    PropOdds{6, 6},    // DeadGrass
    PropOdds{6, 6},    // DarkMoss
    PropOdds{0, 10},   // Crag
    PropOdds{0, 10},   // Ash
    PropOdds{0, 0},    // Snow
    PropOdds{0, 10},   // Crypt
};

// A fixed hash of the tile rolls; wrapping 32-bit arithmetic, |h| as unsigned so the most negative h works.
uint8_t prop_for(TileKind kind, int32_t x, int32_t y) {
  const PropOdds odds = PROP_ODDS[static_cast<size_t>(kind)];
  if (odds.boulders == 0) return NO_PROP;
  if (TileCoord{x, y} == TRADE_CHEST_TILE || PROP_FREE_ISLE.contains(x, y)) return NO_PROP;
  const uint32_t hash = (static_cast<uint32_t>(x) * 0x9e3779b1u) ^ (static_cast<uint32_t>(y) * 40503u);
  const uint32_t magnitude = static_cast<int32_t>(hash) < 0 ? 0u - hash : hash;
  const uint32_t roll = magnitude % 1000u;
  if (roll < odds.trees) return static_cast<uint8_t>(PropKind::Tree);
  if (roll < odds.boulders) return static_cast<uint8_t>(PropKind::Boulder);
  return NO_PROP;
}

std::vector<uint8_t> bake_props(const std::vector<TileKind>& tiles) {
  std::vector<uint8_t> props(TILE_COUNT, NO_PROP);
  for (int32_t y = 0; y < MAP_HEIGHT; ++y)
    for (int32_t x = 0; x < MAP_WIDTH; ++x) {
      const auto index = static_cast<size_t>(tile_index(x, y));
      props[index] = prop_for(tiles[index], x, y);
    }
  return props;
}

// Sea depth steps with the distance to land, clamped to 1..4 tiles.
float sea_height(int32_t distance) {
  const int32_t steps = std::clamp(distance, 1, 4);
  return static_cast<float>(steps) * -0.25f * 0.8f;
}

// Beyond this distance every sea tile is at the deepest step, so land only reaches this far.
constexpr int32_t DEPTH_REACH = 3;

std::vector<float> bake_heights(const std::vector<TileKind>& tiles) {
  const float deepest = sea_height(4);
  std::vector<float> heights(TILE_COUNT);
  for (size_t index = 0; index < heights.size(); ++index) {
    const TileKind kind = tiles[index];
    heights[index] = kind == TileKind::Water ? deepest : kind == TileKind::Wood ? BRIDGE_HEIGHT : LAND_HEIGHT;
  }
  // The main square's sea measures from the island's land alone.
  for (int32_t y = MAIN_SQUARE.y0; y <= MAIN_SQUARE.y1(); ++y)
    for (int32_t x = MAIN_SQUARE.x0; x <= MAIN_SQUARE.x1(); ++x) {
      const auto index = static_cast<size_t>(tile_index(x, y));
      if (tiles[index] == TileKind::Water)
        heights[index] = sea_height(std::max({LAND_X0 - x, x - LAND_X1, LAND_Y0 - y, y - LAND_Y1}));
    }
  // Elsewhere the nearest land area decides; each one deepens only the sea within reach of it, and the
  // nearest wins because a shorter distance is a higher step.
  for (const Rect& land : DEPTH_LAND) {
    const Rect reach{land.x0 - DEPTH_REACH, land.y0 - DEPTH_REACH, land.width + 2 * DEPTH_REACH,
                     land.height + 2 * DEPTH_REACH};
    const int32_t x0 = std::max(reach.x0, 0), x1 = std::min(reach.x1(), MAP_WIDTH - 1);
    const int32_t y0 = std::max(reach.y0, 0), y1 = std::min(reach.y1(), MAP_HEIGHT - 1);
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) {
        const auto index = static_cast<size_t>(tile_index(x, y));
        if (tiles[index] != TileKind::Water || MAIN_SQUARE.contains(x, y)) continue;
        const int32_t distance = std::max({0, land.x0 - x, x - land.x1(), land.y0 - y, y - land.y1()});
        heights[index] = std::max(heights[index], sea_height(distance));
      }
  }
  // Shallows under and beside the bridges come before any depth rule.
  for (const Rect& shallow : SHALLOWS) {
    for (int32_t y = shallow.y0; y <= shallow.y1(); ++y)
      for (int32_t x = shallow.x0; x <= shallow.x1(); ++x) {
        if (!inside_map(x, y)) continue;
        const auto index = static_cast<size_t>(tile_index(x, y));
        if (tiles[index] == TileKind::Water) heights[index] = SHALLOWS_HEIGHT;
      }
  }
  return heights;
}

// A corner takes its lowest non-wood tile, so shores slope into the sea while bridge decks stay at their own
// height and meet the land at the land's. Tiles outside the map count as open sea, never as wood.
float lowering(TileKind kind, float height) {
  return kind == TileKind::Wood ? LAND_HEIGHT : height;
}

float corner_at_edge(const std::vector<TileKind>& tiles, const std::vector<float>& heights, int32_t vx,
                     int32_t vy) {
  float lowest = LAND_HEIGHT;
  for (const int32_t y : {vy - 1, vy})
    for (const int32_t x : {vx - 1, vx}) {
      const auto index = static_cast<size_t>(tile_index(x, y));
      lowest = std::min(lowest, inside_map(x, y) ? lowering(tiles[index], heights[index]) : OPEN_SEA_HEIGHT);
    }
  return lowest;
}

std::vector<float> bake_vertex_heights(const std::vector<TileKind>& tiles,
                                       const std::vector<float>& heights) {
  std::vector<float> vertex_heights(VERTEX_COUNT);
  const auto vertex = [&](int32_t vx, int32_t vy) -> float& {
    return vertex_heights[static_cast<size_t>(vy * VERTEX_ROW + vx)];
  };
  // First every corner as if wood were land, which gives the lowest non-wood tile around it.
  for (int32_t vx = 0; vx < VERTEX_ROW; ++vx) {
    vertex(vx, 0) = corner_at_edge(tiles, heights, vx, 0);
    vertex(vx, VERTEX_ROWS - 1) = corner_at_edge(tiles, heights, vx, VERTEX_ROWS - 1);
  }
  for (int32_t vy = 1; vy < VERTEX_ROWS - 1; ++vy) {
    vertex(0, vy) = corner_at_edge(tiles, heights, 0, vy);
    vertex(VERTEX_ROW - 1, vy) = corner_at_edge(tiles, heights, VERTEX_ROW - 1, vy);
    const auto above = static_cast<size_t>(tile_index(0, vy - 1));
    const auto below = static_cast<size_t>(tile_index(0, vy));
    float* out = &vertex(0, vy);
    for (size_t vx = 1; vx < VERTEX_ROW - 1; ++vx) {
      const float a = std::min(lowering(tiles[above + vx - 1], heights[above + vx - 1]),
                               lowering(tiles[above + vx], heights[above + vx]));
      const float b = std::min(lowering(tiles[below + vx - 1], heights[below + vx - 1]),
                               lowering(tiles[below + vx], heights[below + vx]));
      out[vx] = std::min(a, b);
    }
  }
  // Then the corners of the bridges, the only wood: a deck never dips below its own height.
  for (const Rect& bridge : BRIDGES)
    for (int32_t vy = bridge.y0; vy <= bridge.y1() + 1; ++vy)
      for (int32_t vx = bridge.x0; vx <= bridge.x1() + 1; ++vx) {
        int32_t wood = 0;
        for (const int32_t y : {vy - 1, vy})
          for (const int32_t x : {vx - 1, vx})
            wood +=
                inside_map(x, y) && tiles[static_cast<size_t>(tile_index(x, y))] == TileKind::Wood ? 1 : 0;
        if (wood == 0) continue;
        float& height = vertex(vx, vy);
        height = wood == 4 ? BRIDGE_HEIGHT : std::max(height, BRIDGE_HEIGHT);
      }
  return vertex_heights;
}

// Coordinates are taken wide so that a neighbour of the last representable vertex cannot overflow.
float vertex_height_in(const BakedMap& map, int64_t x, int64_t y) {
  if (static_cast<uint64_t>(x) >= static_cast<uint64_t>(VERTEX_ROW) ||
      static_cast<uint64_t>(y) >= static_cast<uint64_t>(VERTEX_ROWS))
    return OPEN_SEA_HEIGHT;
  return map.vertex_heights[static_cast<size_t>(y * VERTEX_ROW + x)];
}

// floor() followed by a saturating conversion, in one step; a NaN gives 0.
int32_t floor_to_i32(float value) {
  if (!(value > -2147483648.0f)) return std::isnan(value) ? 0 : std::numeric_limits<int32_t>::min();
  if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  const auto truncated = static_cast<int32_t>(value);
  return static_cast<float>(truncated) > value ? truncated - 1 : truncated;
}

// Grouped exactly so: client and server must round the same way.
float blend(float h00, float h10, float h01, float h11, float fx, float fz) {
  return ((h00 * (1.0f - fx) * (1.0f - fz) + h10 * fx * (1.0f - fz)) + h01 * (1.0f - fx) * fz) +
         h11 * fx * fz;
}

std::atomic<const BakedMap*> published{nullptr};

// Kept out of line so that the check in front of every query stays small enough to inline.
[[gnu::cold, gnu::noinline]] const BakedMap& build_once() {
  static const BakedMap BAKED = bake_map();
  published.store(&BAKED, std::memory_order_release);
  return BAKED;
}

// Every query passes through here: after the build it is one load and a test.
const BakedMap& map_data() {
  const BakedMap* map = published.load(std::memory_order_acquire);
  return map != nullptr ? *map : build_once();
}

}  // namespace

BakedMap bake_map() {
  BakedMap map;
  map.tiles = bake_tiles();
  map.props = bake_props(map.tiles);
  map.heights = bake_heights(map.tiles);
  map.vertex_heights = bake_vertex_heights(map.tiles, map.heights);
  return map;
}

const BakedMap& baked() {
  return map_data();
}

TileKind tile_kind(int32_t x, int32_t y) {
  if (!inside_map(x, y)) return TileKind::Water;
  return map_data().tiles[static_cast<size_t>(tile_index(x, y))];
}

std::optional<PropKind> prop_at(int32_t x, int32_t y) {
  if (!inside_map(x, y)) return std::nullopt;
  const uint8_t prop = map_data().props[static_cast<size_t>(tile_index(x, y))];
  if (prop == NO_PROP) return std::nullopt;
  return static_cast<PropKind>(prop);
}

float tile_height(int32_t x, int32_t y) {
  if (!inside_map(x, y)) return OPEN_SEA_HEIGHT;
  return map_data().heights[static_cast<size_t>(tile_index(x, y))];
}

float vertex_height(int32_t x, int32_t y) {
  return vertex_height_in(map_data(), x, y);
}

float ground_height(float x, float z) {
  const BakedMap& map = map_data();
  // Over the map, the usual case, truncation is the floor and all four corners are on the grid; the tests
  // also fail for a NaN.
  if (x >= 0.0f && x < static_cast<float>(MAP_WIDTH) && z >= 0.0f && z < static_cast<float>(MAP_HEIGHT)) {
    const auto ix = static_cast<int32_t>(x);
    const auto iz = static_cast<int32_t>(z);
    const float* corner = &map.vertex_heights[static_cast<size_t>(iz * VERTEX_ROW + ix)];
    return blend(corner[0], corner[1], corner[VERTEX_ROW], corner[VERTEX_ROW + 1], x - static_cast<float>(ix),
                 z - static_cast<float>(iz));
  }
  const int32_t ix = floor_to_i32(x);
  const int32_t iz = floor_to_i32(z);
  return blend(vertex_height_in(map, ix, iz), vertex_height_in(map, int64_t{ix} + 1, iz),
               vertex_height_in(map, ix, int64_t{iz} + 1),
               vertex_height_in(map, int64_t{ix} + 1, int64_t{iz} + 1), x - static_cast<float>(ix),
               z - static_cast<float>(iz));
}

std::vector<std::vector<TileKind>> generate_island() {
  const std::vector<TileKind>& tiles = map_data().tiles;
  std::vector<std::vector<TileKind>> rows;
  rows.reserve(MAP_HEIGHT);
  for (int32_t y = 0; y < MAP_HEIGHT; ++y) {
    const auto row = tiles.begin() + tile_index(0, y);
    rows.emplace_back(row, row + MAP_WIDTH);
  }
  return rows;
}

TileCoord random_path_patch_tile(uint64_t& state) {
  const auto offset = [&state] { return static_cast<int32_t>(static_cast<uint32_t>(wyrand(state)) >> 29); };
  const int32_t x = PATH_PATCH.x0 + offset();
  const int32_t y = PATH_PATCH.y0 + offset();
  return {x, y};
}

}  // namespace shared
