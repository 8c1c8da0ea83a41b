// Terrain meshing and the prop bake: what entering the game and a depletion cost on the main thread.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "client/world/props.hpp"
#include "client/world/terrain.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/world.hpp"
#include "shared/map.hpp"

namespace {

// Four benchmarks time the terrain chunk meshes, the water mesh, the bake of all prop regions and
// the re-bake of a single one. Terrain and water need just the shared map. The two prop cases also
// take the tree and rock models from one PropModels, loaded on first use, and skip with an error
// when it is not ready. Each calls shared::baked() before its loop, which keeps that call out of
// the timing.
void BM_BuildAllTerrainChunks(benchmark::State& state) {
  shared::baked();
  const client::PavedLookup no_paving;
  for (auto _ : state) {
    std::size_t vertices = 0;
    for (int32_t cz = 0; cz < client::CHUNK_ROWS; ++cz)
      for (int32_t cx = 0; cx < client::CHUNK_COLUMNS; ++cx)
        for (std::size_t k = 0; k < client::TERRAIN_KIND_COUNT; ++k) {
          // One mesh per tile kind and chunk; an empty result adds no vertices.
          const auto mesh = client::build_chunk_mesh(cx, cz, static_cast<shared::TileKind>(k), no_paving);
          vertices += mesh ? mesh->positions.size() : 0;
        }
    benchmark::DoNotOptimize(vertices);
  }
}
BENCHMARK(BM_BuildAllTerrainChunks)->Unit(benchmark::kMillisecond);

void BM_BuildWaterSurface(benchmark::State& state) {
  shared::baked();
  for (auto _ : state)
    benchmark::DoNotOptimize(client::build_water_mesh());
}
BENCHMARK(BM_BuildWaterSurface)->Unit(benchmark::kMillisecond);

// The generated tree and rock models, loaded once.
struct PropModels {
  // Owns the stores that the three pointers below point into, so it must live as long as they are
  // used.
  engine::World world;
  const engine::Gltf* tree = nullptr;
  const engine::Gltf* rock = nullptr;
  const engine::AssetStore<engine::Mesh>* meshes = nullptr;

  PropModels() {
#ifdef TOVRANE_ASSET_DIR
    engine::AssetServer server(TOVRANE_ASSET_DIR, 2);
    const auto tree_handle = server.load<engine::Gltf>("models/tree.glb");
    const auto rock_handle = server.load<engine::Gltf>("models/rock.glb");
    // Order matters: the loads must finish before apply_finished moves their results into the
    // world, and the stores are read after that.
    server.wait_for_workers();
    server.apply_finished(world);
    const auto* gltfs = world.resource<engine::AssetStore<engine::Gltf>>();
    meshes = world.resource<engine::AssetStore<engine::Mesh>>();
    if (gltfs) {
      tree = gltfs->get(tree_handle);
      rock = gltfs->get(rock_handle);
    }
#endif
  }
  // False when the asset directory was not compiled in, since the constructor then leaves the
  // pointers null.
  bool ready() const {
    return tree && rock && meshes;
  }
};

PropModels& models() {
  static PropModels loaded;
  return loaded;
}

void BM_FullPropBake(benchmark::State& state) {
  shared::baked();
  auto& m = models();
  if (!m.ready()) {
    state.SkipWithError("prop models not available");
    return;
  }
  std::size_t vertices = 0;
  for (auto _ : state) {
    auto regions = client::bake_all_regions(*m.tree, *m.rock, *m.meshes, {}, {});
    // Reset in every iteration, so the counter reports the vertices of one bake rather than a sum
    // over all.
    vertices = 0;
    for (const auto& region : *regions)
      for (const auto& [key, parts] : region.parts)
        vertices += parts.positions.size();
    benchmark::DoNotOptimize(regions);
  }
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_FullPropBake)->Unit(benchmark::kMillisecond);

// The densest region, as a depletion there re-bakes it.
void BM_RegionRebake(benchmark::State& state) {
  shared::baked();
  auto& m = models();
  if (!m.ready()) {
    state.SkipWithError("prop models not available");
    return;
  }
  int32_t best_rx = 0, best_rz = 0;
  std::size_t best = 0;
  for (int32_t rz = 0; rz < client::LAST_REGION_ROW; ++rz)
    for (int32_t rx = 0; rx < client::LAST_REGION_COLUMN; ++rx) {
      std::size_t count = 0;
      // A region is 32 x 32 tiles: rx 3 covers x 96 to 127, and the count can reach 1024.
      for (int32_t z = rz * 32; z < rz * 32 + 32; ++z)
        for (int32_t x = rx * 32; x < rx * 32 + 32; ++x)
          count += shared::prop_at(x, z) ? 1 : 0;
      // The strict comparison keeps the first of equally dense regions.
      if (count > best) best = count, best_rx = rx, best_rz = rz;
    }
  for (auto _ : state) {
    // A new map each time, so every iteration bakes into an empty one.
    client::RegionMap parts;
    client::bake_region(best_rx, best_rz, *m.tree, *m.rock, *m.meshes, {}, {}, parts);
    benchmark::DoNotOptimize(parts);
  }
  state.counters["props"] = static_cast<double>(best);
}
BENCHMARK(BM_RegionRebake)->Unit(benchmark::kMicrosecond);

}  // namespace
