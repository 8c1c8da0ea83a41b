/*
 * Bakes static props by copying model vertices, already transformed to world space, into
 * per-material buffers for each region, then spawning each non-empty buffer as one entity.
 * merge_props drives this every frame: it waits for both models, bakes the whole map once, and
 * afterwards compares the depleted and house tiles with those stored in PropBake to find the
 * regions to despawn and rebuild. A prop passes through bake_region, Walk and MeshParts::push, and
 * spawn_region_parts turns the result into meshes. The stored sets describe what the spawned
 * entities show, so they are replaced only after the new meshes are queued.
 */
#include "client/world/props.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

#include "client/world/entities.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/transform/transform.hpp"
#include "shared/houses.hpp"

namespace client {
namespace {

constexpr float QUARTER_TURN = std::numbers::pi_v<float> / 2.0f;

// Copies a prop model's node tree into `out`, once per call to instance. A bad node or mesh index,
// or a mesh absent from the store, clears `complete` but does not stop the walk.
struct Walk {
  const engine::Gltf& model;
  const engine::AssetStore<engine::Mesh>& meshes;
  RegionMap& out;
  bool complete = true;

  void instance(const glm::mat4& placement) {
    // Nodes list their children but not their parents, so the roots are the nodes that no child
    // list mentions.
    std::vector<bool> is_child(model.nodes.size(), false);
    for (const engine::GltfNode& node : model.nodes) {
      for (const uint32_t child : node.children) {
        if (child < is_child.size())
          is_child[child] = true;
        else
          complete = false;
      }
    }
    // Each entry carries its parent's world matrix, so transforms compose from the root down
    // without recursion.
    std::vector<std::pair<uint32_t, glm::mat4>> stack;
    // Roots go on in list order; the stack then pops the last one first, like any depth-first walk.
    for (uint32_t i = 0; i < model.nodes.size(); ++i) {
      if (!is_child[i]) stack.emplace_back(i, placement);
    }
    while (!stack.empty()) {
      const auto [index, parent] = stack.back();
      stack.pop_back();
      if (index >= model.nodes.size()) {
        complete = false;
        continue;
      }
      const engine::GltfNode& node = model.nodes[index];
      const glm::mat4 world = parent * engine::to_matrix(node.transform);
      if (node.mesh) {
        if (*node.mesh >= model.meshes.size()) {
          complete = false;
          continue;
        }
        for (const engine::GltfPrimitive& primitive : model.meshes[*node.mesh].primitives) {
          // An absent or out-of-range material index leaves the key empty; the primitive then gets
          // a default material and does not count as incomplete.
          PropMaterialKey key;
          if (primitive.material && *primitive.material < model.materials.size()) {
            key = model.materials[*primitive.material];
          }
          const engine::Mesh* mesh = meshes.get(primitive.mesh);
          if (!mesh) {
            complete = false;
            continue;
          }
          out[key].push(*mesh, world);
        }
      }
      for (const uint32_t child : node.children)
        stack.emplace_back(child, world);
    }
  }
};

struct RegionRange {
  int32_t x0, x1, z0, z1;  // half-open
};

// The upper bounds are clipped to the map, so a region past the edge comes out empty: on a map 320
// tiles wide, region 10 runs from 320 to min(352, 320) = 320.
RegionRange range_of(int32_t rx, int32_t rz) {
  return {REGION_TILES * rx, std::min(REGION_TILES * rx + REGION_TILES, shared::MAP_WIDTH), REGION_TILES * rz,
          std::min(REGION_TILES * rz + REGION_TILES, shared::MAP_HEIGHT)};
}

TileSet ordered(const DepletedNodes& nodes) {
  return TileSet(nodes.tiles.begin(), nodes.tiles.end());
}

// Appends the regions of tiles that are in exactly one of the two sets. `regions` may already hold
// entries from an earlier call, and the search keeps each region single across calls.
void add_regions_of_changes(const TileSet& before, const TileSet& after, std::vector<MergedProps>& regions) {
  std::vector<shared::TileCoord> changed;
  // Both inputs must be sorted by the same TileOrder that is passed here, which is why the
  // depleted nodes are first copied into a TileSet.
  std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                std::back_inserter(changed), TileOrder{});
  for (const shared::TileCoord& tile : changed) {
    const MergedProps region = region_of(tile);
    if (std::find(regions.begin(), regions.end(), region) == regions.end()) regions.push_back(region);
  }
}

}  // namespace

// Keeps positions, normals and uvs equally long, filling in defaults where the mesh's own stream
// is absent or of another length, so that one index addresses all three.
void MeshParts::push(const engine::Mesh& mesh, const glm::mat4& world) {
  // Taken before anything is appended: with 24 vertices already gathered, the mesh's index 5
  // becomes 29.
  const auto base = static_cast<uint32_t>(positions.size());
  if (mesh.positions.empty()) return;
  const std::size_t count = mesh.positions.size();
  positions.reserve(positions.size() + count);
  for (const glm::vec3& p : mesh.positions)
    positions.emplace_back(world * glm::vec4(p, 1.0f));
  if (mesh.normals.size() == count) {
    // The inverse transpose keeps normals perpendicular to their surface under non-uniform scale;
    // they are normalised again below.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(world)));
    for (const glm::vec3& n : mesh.normals) {
      const glm::vec3 turned = normal_matrix * n;
      // A zero-length normal gives infinity here and an infinite one gives 0; both fall back to
      // straight up, as does NaN.
      const float inverse = 1.0f / std::sqrt(glm::dot(turned, turned));
      normals.push_back(std::isfinite(inverse) && inverse > 0.0f ? turned * inverse
                                                                 : glm::vec3{0.0f, 1.0f, 0.0f});
    }
  } else {
    normals.insert(normals.end(), count, glm::vec3{0.0f, 1.0f, 0.0f});
  }
  if (mesh.uv0.size() == count) {
    uvs.insert(uvs.end(), mesh.uv0.begin(), mesh.uv0.end());
  } else {
    uvs.insert(uvs.end(), count, glm::vec2{0.0f});
  }
  if (const auto* small = std::get_if<std::vector<uint16_t>>(&mesh.indices)) {
    for (const uint16_t i : *small)
      indices.push_back(base + i);
  } else if (const auto* wide = std::get_if<std::vector<uint32_t>>(&mesh.indices)) {
    for (const uint32_t i : *wide)
      indices.push_back(base + i);
  } else {
    // A mesh without indices uses its vertices in order, so consecutive indices are written out to
    // let it share a buffer with indexed ones.
    for (uint32_t i = 0; i < count; ++i)
      indices.push_back(base + i);
  }
}

MergedProps region_of(shared::TileCoord tile) {
  return {floor_div(tile.x, REGION_TILES), floor_div(tile.y, REGION_TILES)};
}

glm::mat4 prop_placement(int32_t x, int32_t z) {
  const float cx = static_cast<float>(x) + 0.5f;
  const float cz = static_cast<float>(z) + 0.5f;
  // Depends on the tile alone, so a re-bake turns the prop the same way. For x = 5, z = 2: 5 ^ 6 =
  // 3, hence three quarter turns.
  const auto turns = static_cast<uint32_t>(x ^ (3 * z)) & 3u;
  const glm::mat4 at = glm::translate(glm::mat4(1.0f), {cx, shared::ground_height(cx, cz), cz});
  // The rotation is multiplied on the right, so the model turns about its own origin before it is
  // moved to the tile.
  return glm::rotate(at, static_cast<float>(turns) * QUARTER_TURN, glm::vec3{0.0f, 1.0f, 0.0f});
}

bool bake_region(int32_t rx, int32_t rz, const engine::Gltf& tree, const engine::Gltf& rock,
                 const engine::AssetStore<engine::Mesh>& meshes, const TileSet& depleted,
                 const TileSet& houses, RegionMap& out) {
  const RegionRange range = range_of(rx, rz);
  // An empty region counts as complete; otherwise the extra row and column would make the full
  // bake fail.
  if (range.x0 >= range.x1 || range.z0 >= range.z1) return true;
  bool complete = true;
  for (int32_t z = range.z0; z < range.z1; ++z) {
    for (int32_t x = range.x0; x < range.x1; ++x) {
      const auto prop = shared::prop_at(x, z);
      if (!prop) continue;
      const shared::TileCoord tile{x, z};
      if (depleted.contains(tile) || houses.contains(tile)) continue;
      // Every prop of the region pushes into the same `out`, which is what merges them by
      // material.
      Walk walk{*prop == shared::PropKind::Boulder ? rock : tree, meshes, out};
      walk.instance(prop_placement(x, z));
      complete = complete && walk.complete;
    }
  }
  return complete;
}

std::optional<std::vector<BakedRegion>> bake_all_regions(const engine::Gltf& tree, const engine::Gltf& rock,
                                                         const engine::AssetStore<engine::Mesh>& meshes,
                                                         const TileSet& depleted, const TileSet& houses) {
  std::vector<BakedRegion> regions;
  bool complete = true;
  for (int32_t rz = 0; rz <= LAST_REGION_ROW; ++rz) {
    for (int32_t rx = 0; rx <= LAST_REGION_COLUMN; ++rx) {
      BakedRegion region{rx, rz, {}};
      // The call stands left of the && so that it runs even after an earlier region was
      // incomplete.
      complete = bake_region(rx, rz, tree, rock, meshes, depleted, houses, region.parts) && complete;
      regions.push_back(std::move(region));
    }
  }
  if (!complete) return std::nullopt;
  return regions;
}

TileSet house_covered_tiles(const shared::WorldSnapshot& snapshot) {
  TileSet tiles;
  for (const shared::HouseSnapshot& house : snapshot.houses) {
    // The facing is needed because it can affect the width and depth in tiles.
    const shared::HouseSize size = shared::house_size(house.kind, house.facing);
    for (const auto& tile : shared::house_footprint(house.tx, house.ty, size.w, size.h))
      tiles.insert(tile);
    for (const auto& tile : shared::house_ring(house.tx, house.ty, size.w, size.h))
      tiles.insert(tile);
  }
  return tiles;
}

std::vector<MergedProps> affected_regions(const PropBake& bake, const TileSet& depleted,
                                          const TileSet& houses) {
  std::vector<MergedProps> regions;
  add_regions_of_changes(bake.depleted, depleted, regions);
  add_regions_of_changes(bake.houses, houses, regions);
  return regions;
}

// Consumes `parts`. Materials are cached in `bake` by key, so regions baked at different times
// share one copy of each source material.
std::size_t spawn_region_parts(engine::Deferred& commands, int32_t rx, int32_t rz, RegionMap parts,
                               PropBake& bake, engine::AssetStore<engine::StandardMaterial>& materials,
                               engine::AssetStore<engine::Mesh>& meshes) {
  std::size_t spawned = 0;
  for (auto& [key, group] : parts) {
    // A mesh without positions still creates its group, which then stays empty.
    if (group.indices.empty()) continue;
    auto cached = bake.materials.find(key);
    if (cached == bake.materials.end()) {
      // With no key, or a source no longer in the store, a default material is added and cached
      // under that key.
      const engine::StandardMaterial* source = key ? materials.get(*key) : nullptr;
      cached =
          bake.materials.emplace(key, materials.add(source ? *source : engine::StandardMaterial{})).first;
    }
    engine::Mesh mesh;
    mesh.positions = std::move(group.positions);
    mesh.normals = std::move(group.normals);
    mesh.uv0 = std::move(group.uvs);
    mesh.indices = std::move(group.indices);
    // The bounds must be computed before the mesh is moved into the store. The transform stays at
    // identity because the vertices are already in world space.
    const engine::Aabb bounds = engine::compute_aabb(mesh).value_or(engine::Aabb{});
    commands.spawn(GameEntity{}, MergedProps{rx, rz}, engine::MeshRef{meshes.add(std::move(mesh))},
                   engine::MaterialRef<engine::StandardMaterial>{cached->second}, engine::Transform{},
                   bounds);
    ++spawned;
  }
  return spawned;
}

void merge_props(engine::Deferred commands, engine::Resource<PropBake> bake,
                 engine::Query<engine::Entity, const MergedProps> merged,
                 engine::Resource<const DepletedNodes> depleted, engine::Resource<const WorldState> world,
                 engine::Resource<const WorldAssets> assets,
                 engine::Resource<const engine::AssetStore<engine::Gltf>> models,
                 engine::Resource<engine::AssetStore<engine::StandardMaterial>> materials,
                 engine::Resource<engine::AssetStore<engine::Mesh>> meshes) {
  const engine::Gltf* tree = models->get(assets->tree_model);
  const engine::Gltf* rock = models->get(assets->rock_model);
  if (!tree || !rock) return;
  // Most frames change neither, and the sets below cost a tree of tiles each.
  if (bake.read().baked && !depleted.is_changed() &&
      same_places(bake.read().house_places, world->snapshot.houses))
    return;
  TileSet houses = house_covered_tiles(world->snapshot);
  TileSet depleted_now = ordered(*depleted);

  // The flag alone decides: the teardown clears it, and a bake that found nothing to draw is not
  // repeated every frame.
  if (!bake.read().baked) {
    auto regions = bake_all_regions(*tree, *rock, *meshes, depleted_now, houses);
    // Nothing has been spawned and `baked` is still false, so the full bake is tried again next
    // frame.
    if (!regions) return;
    for (auto& region : *regions) {
      spawn_region_parts(commands, region.rx, region.rz, std::move(region.parts), *bake, *materials, *meshes);
    }
    bake->baked = true;
    bake->depleted = std::move(depleted_now);
    bake->houses = std::move(houses);
    keep_places(bake->house_places, world->snapshot.houses);
    return;
  }

  // Something was flagged as changed but the tiles are the same. Storing the new house places lets
  // the early return above work again next frame.
  if (depleted_now == bake.read().depleted && houses == bake.read().houses) {
    if (!same_places(bake.read().house_places, world->snapshot.houses))
      keep_places(bake->house_places, world->snapshot.houses);
    return;
  }
  // Compares against the sets of the previous bake, so this has to come before they are
  // overwritten below.
  for (const MergedProps& region : affected_regions(bake.read(), depleted_now, houses)) {
    // Removes the region's old entities for all materials, since the rebuilt region may have fewer
    // groups than before.
    for (auto [entity, at] : merged) {
      if (at == region) commands.despawn_recursive(entity);
    }
    RegionMap parts;
    bake_region(region.rx, region.rz, *tree, *rock, *meshes, depleted_now, houses, parts);
    spawn_region_parts(commands, region.rx, region.rz, std::move(parts), *bake, *materials, *meshes);
  }
  bake->depleted = std::move(depleted_now);
  bake->houses = std::move(houses);
  keep_places(bake->house_places, world->snapshot.houses);
}

}  // namespace client
