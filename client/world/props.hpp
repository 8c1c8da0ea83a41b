#pragma once
// Trees and boulders, merged per 32 x 32-tile region into one world-space mesh per glTF material, so
// that the island's thousands of props cost a few hundred draws. Regions are re-baked only when their
// depleted nodes or the tiles covered by houses change.

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "client/app/state.hpp"
#include "client/world/assets.hpp"
#include "client/world/house_places.hpp"
#include "client/world/tile_set.hpp"
#include "engine/app/system_param.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "shared/snapshot.hpp"

namespace client {

inline constexpr int32_t REGION_TILES = 32;
// The full bake visits one column and one row past the map; they hold no tiles.
inline constexpr int32_t LAST_REGION_COLUMN = shared::MAP_WIDTH / REGION_TILES;  // 10
inline constexpr int32_t LAST_REGION_ROW = shared::MAP_HEIGHT / REGION_TILES;    // 18

// A glTF material of a prop model (its converted standard material), or none for a primitive without one.
using PropMaterialKey = std::optional<engine::Handle<engine::StandardMaterial>>;

struct PropBake {
  std::map<PropMaterialKey, engine::Handle<engine::StandardMaterial>> materials;  // never emptied
  TileSet depleted;  // what the last bake took into account
  TileSet houses;
  // The houses behind `houses`, so that a frame whose houses stand as they stood sets up no tiles.
  std::vector<HousePlacement> house_places;
  bool baked = false;
};

// One merged-prop entity's region.
struct MergedProps {
  int32_t rx = 0;
  int32_t rz = 0;

  bool operator==(const MergedProps&) const = default;
};

// One merged mesh being gathered, in world space.
struct MeshParts {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;

  // Appends `mesh` placed by the affine matrix `world`.
  void push(const engine::Mesh& mesh, const glm::mat4& world);
};

using RegionMap = std::map<PropMaterialKey, MeshParts>;

// The region of a tile, rounding towards minus infinity.
MergedProps region_of(shared::TileCoord tile);

// The placement of the prop standing on tile (x, z): on the ground at the tile centre, turned by a
// tile-dependent number of quarter turns.
glm::mat4 prop_placement(int32_t x, int32_t z);

// Fills `out` with the props of region (rx, rz); false when an asset it needed was missing.
bool bake_region(int32_t rx, int32_t rz, const engine::Gltf& tree, const engine::Gltf& rock,
                 const engine::AssetStore<engine::Mesh>& meshes, const TileSet& depleted,
                 const TileSet& houses, RegionMap& out);

struct BakedRegion {
  int32_t rx = 0;
  int32_t rz = 0;
  RegionMap parts;
};

// Every region of the map, or none when any of them was incomplete.
std::optional<std::vector<BakedRegion>> bake_all_regions(const engine::Gltf& tree, const engine::Gltf& rock,
                                                         const engine::AssetStore<engine::Mesh>& meshes,
                                                         const TileSet& depleted, const TileSet& houses);

// The footprints and rings of the snapshot's houses.
TileSet house_covered_tiles(const shared::WorldSnapshot& snapshot);

// The regions whose props differ between the stored and the new sets, each once.
std::vector<MergedProps> affected_regions(const PropBake& bake, const TileSet& depleted,
                                          const TileSet& houses);

// Spawns one entity per non-empty material group of the region; returns how many.
std::size_t spawn_region_parts(engine::Deferred& commands, int32_t rx, int32_t rz, RegionMap parts,
                               PropBake& bake, engine::AssetStore<engine::StandardMaterial>& materials,
                               engine::AssetStore<engine::Mesh>& meshes);

// Per frame in the game: the full bake once both prop models are loaded, then partial re-bakes.
void merge_props(engine::Deferred commands, engine::Resource<PropBake> bake,
                 engine::Query<engine::Entity, const MergedProps> merged,
                 engine::Resource<const DepletedNodes> depleted, engine::Resource<const WorldState> world,
                 engine::Resource<const WorldAssets> assets,
                 engine::Resource<const engine::AssetStore<engine::Gltf>> models,
                 engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials,
                 engine::Resource<engine::AssetStore<engine::Mesh>> meshes);

}  // namespace client
