#pragma once
// The island map. Nothing of it is stored or sent: every process derives the same tiles, props and heights
// from fixed rules the first time it asks, so client and server always agree on the ground they stand on.
//
// Tile (x, y) covers world X x..x+1 and world Z y..y+1; vertex (vx, vy) is the corner at world (vx, vy).
// Everything outside the map is open sea.

#include <cstdint>
#include <optional>
#include <vector>

namespace shared {

inline constexpr int32_t MAP_WIDTH = 320;
inline constexpr int32_t MAP_HEIGHT = 576;
inline constexpr int32_t VERTEX_ROW = MAP_WIDTH + 1;
inline constexpr int32_t VERTEX_ROWS = MAP_HEIGHT + 1;

// The value is also the index of the tile's terrain material.
enum class TileKind : uint8_t {
  Water = 0,
  Grass = 1,
  Path = 2,
  Desert = 3,
  Beach = 4,
  Wood = 5,
  DeadGrass = 6,
  DarkMoss = 7,
  Crag = 8,
  Ash = 9,
  Snow = 10,
  Crypt = 11,
};

enum class PropKind : uint8_t { Tree = 0, Boulder = 1 };

struct TileCoord {
  int32_t x = 0;
  int32_t y = 0;

  bool operator==(const TileCoord&) const = default;
};

// The shared trade chest stands here; no prop grows and no building stands on it.
inline constexpr TileCoord TRADE_CHEST_TILE{162, 502};

// A tile's prop in one byte: a `PropKind` value, or this.
inline constexpr uint8_t NO_PROP = 0xff;

// Row by row: tile (x, y) at y * MAP_WIDTH + x, vertex (vx, vy) at vy * VERTEX_ROW + vx.
struct BakedMap {
  std::vector<TileKind> tiles;
  std::vector<uint8_t> props;
  std::vector<float> heights;
  std::vector<float> vertex_heights;
};

// Computes the whole map. The queries below use one process-wide copy of it; this is for measuring the build.
BakedMap bake_map();

// The process-wide map, built by the first caller on any thread while concurrent callers wait; read-only
// after.
const BakedMap& baked();

TileKind tile_kind(int32_t x, int32_t y);
std::optional<PropKind> prop_at(int32_t x, int32_t y);
float tile_height(int32_t x, int32_t y);
// Takes vertex coordinates; -0.8 outside the vertex grid.
float vertex_height(int32_t x, int32_t y);
// Bilinear between the four corners around the world point (x, z).
float ground_height(float x, float z);

// All rows, y = 0..575, each x = 0..319.
std::vector<std::vector<TileKind>> generate_island();

// A uniformly chosen tile of the path patch beside the trade chest; two draws from the caller's generator.
TileCoord random_path_patch_tile(uint64_t& state);

}  // namespace shared
