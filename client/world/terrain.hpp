#pragma once
// The ground of the island, meshed on entering the game straight from the map queries: 64 x 64-tile
// chunks with one mesh per tile kind, railings along the bridges, one flat water surface over every
// place where the ground dips below the sea, and a sea-floor plane under everything.

#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "client/app/state.hpp"
#include "client/world/assets.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/scene/mesh.hpp"
#include "shared/map.hpp"

namespace client {

inline constexpr int32_t CHUNK_TILES = 64;
inline constexpr int32_t CHUNK_COLUMNS = shared::MAP_WIDTH / CHUNK_TILES;  // 5
inline constexpr int32_t CHUNK_ROWS = shared::MAP_HEIGHT / CHUNK_TILES;    // 9

// One mesh of one chunk; all meshes of a chunk (one per tile kind present) carry the same value.
struct TerrainChunk {
  int32_t cx = 0;
  int32_t cz = 0;

  bool operator==(const TerrainChunk&) const = default;
};

struct WaterSurface {};

// Tiles drawn as Path whatever the map says (the paving around buildings).
using PavedLookup = std::unordered_set<shared::TileCoord, TileHash>;

// All tiles of chunk (cx, cz) whose effective kind is `kind`, in world coordinates; none when there is
// no such tile.
std::optional<engine::Mesh> build_chunk_mesh(int32_t cx, int32_t cz, shared::TileKind kind,
                                             const PavedLookup& paved);

// The shared normal of a tile's four vertices from its corner heights: the sum of its two triangles'
// upward normals, of unit length; straight up when that cannot be normalised.
glm::vec3 tile_normal(float h00, float h10, float h11, float h01);

// Appends an axis-aligned box whose faces wind counter-clockwise seen from outside; texture
// coordinates repeat every three units.
void push_cuboid(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals,
                 std::vector<glm::vec2>& uvs, std::vector<uint32_t>& indices, glm::vec3 min, glm::vec3 max);

// 2 x 2-tile quads at height 0 over every block that has a corner below the sea line.
engine::Mesh build_water_mesh();
engine::Mesh build_sea_floor_mesh();

// Meshes chunk (cx, cz) for every tile kind and spawns one entity per mesh.
void spawn_chunk(engine::Deferred& commands, engine::AssetStore<engine::Mesh>& meshes,
                 const WorldAssets& assets, int32_t cx, int32_t cz, const PavedLookup& paved);

// Every chunk without paving, the water surface and the sea floor.
void spawn_terrain(engine::Deferred& commands, engine::AssetStore<engine::Mesh>& meshes,
                   const WorldAssets& assets);

}  // namespace client
