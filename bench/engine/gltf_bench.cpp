/*
 * Times how long a glTF scene takes to load, to instance and to despawn, and how long keyframe
 * clips take to evaluate on many rigs. The loading and instancing benchmarks run a small App over
 * an asset folder, either a temporary one holding a generated model or the one TOVRANE_ASSET_DIR
 * names, and hand folder and file to a shared helper. Work that is not the subject of a
 * measurement is kept out by pausing the timer inside the loop. The animation benchmark reads no
 * files and builds its clip, graph and rigs in memory.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/time/time.hpp"
#include "tests/engine/gltf_fixture.hpp"

namespace {

using namespace engine;

// About 2 MB: a 200 x 200 vertex grid (positions, normals, UVs, 32-bit indices) on a ten-node tree.
std::vector<uint8_t> big_model() {
  // 200 x 200 gives 40,000 vertices at 32 bytes each and 199 x 199 x 6 = 237,606 indices at 4
  // bytes, about 2.2 MB together.
  constexpr uint32_t side = 200;
  std::vector<float> positions, normals, uvs;
  for (uint32_t z = 0; z < side; ++z) {
    for (uint32_t x = 0; x < side; ++x) {
      positions.insert(positions.end(), {static_cast<float>(x), std::sin(static_cast<float>(x + z) * 0.1f),
                                         static_cast<float>(z)});
      normals.insert(normals.end(), {0, 1, 0});
      uvs.insert(uvs.end(), {static_cast<float>(x) / side, static_cast<float>(z) / side});
    }
  }
  std::vector<uint32_t> indices;
  // Both loops stop one short of the edge, because each cell also uses the vertices of the next
  // row and column.
  for (uint32_t z = 0; z + 1 < side; ++z) {
    for (uint32_t x = 0; x + 1 < side; ++x) {
      const uint32_t a = z * side + x;
      // Two triangles per cell, wound so that they face up like the normals. The first cell gives
      // 0, 200, 1 and 1, 200, 201.
      indices.insert(indices.end(), {a, a + side, a + 1, a + 1, a + side, a + side + 1});
    }
  }
  fixture::GltfBuilder b;
  // The returned numbers are what the mesh below uses to refer to its attributes and indices.
  const int p = b.floats(positions, "VEC3", 3);
  const int n = b.floats(normals, "VEC3", 3);
  const int t = b.floats(uvs, "VEC2", 2);
  const int i = b.indices32(indices);
  b.add("materials", {{"name", "ground"}});
  b.add("meshes", {{"primitives",
                    {{{"attributes", {{"POSITION", p}, {"NORMAL", n}, {"TEXCOORD_0", t}}},
                      {"indices", i},
                      {"material", 0}}}}});
  // Children are named by node index, so this node must be added first and the nine parts directly
  // after it.
  b.add("nodes", {{"name", "top"}, {"children", {1, 2, 3, 4, 5, 6, 7, 8, 9}}});
  for (int k = 1; k < 10; ++k) {
    nlohmann::json node = {{"name", "part" + std::to_string(k)}, {"translation", {k, 0, 0}}};
    // Only the first part carries the mesh; the other eight are bare transforms that still cost an
    // entity each when instanced.
    if (k == 1) node["mesh"] = 0;
    b.add("nodes", node);
  }
  b.add("scenes", {{"nodes", {0}}});
  return b.glb();
}

struct BigModelFolder {
  fixture::TempAssetDir dir;
  BigModelFolder() { dir.write("big.glb", big_model()); }
};

// The model is generated and written on the first call only, and the folder then lives until the
// program exits. Callers fetch it before their timed loop starts.
BigModelFolder& folder() {
  static BigModelFolder instance;
  return instance;
}

// One full load of `file`'s first scene per iteration, from the request to the scene in its store.
void load_scene_repeatedly(benchmark::State& state, const std::filesystem::path& root,
                           const std::string& file) {
  for (auto _ : state) {
    // A new App for each iteration starts with an empty asset server, so no load can be answered
    // by the one before. Building it and its first update stay untimed.
    state.PauseTiming();
    auto app = std::make_unique<App>();
    fixture::add_assets(*app, root);
    app->update();
    state.ResumeTiming();
    auto& server = *app->world().resource_mut<AssetServer>();
    const auto scene = server.load<Scene>(file + "#Scene0");
    // The order matters: the workers must be done before the update that brings their result into
    // the store, where the check below looks for it.
    server.wait_for_workers();
    app->update();
    if (!app->world().resource<AssetStore<Scene>>()->get(scene))
      state.SkipWithError("the scene did not load");
    state.PauseTiming();
    app.reset();
    state.ResumeTiming();
  }
  // With an error code, a failed size lookup does not throw and end the whole benchmark run.
  std::error_code error;
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(root / file, error));
}

void BM_LoadTwoMegabyteGlb(benchmark::State& state) {
  load_scene_repeatedly(state, folder().dir.path(), "big.glb");
}
// Real time is reported because the main thread waits for workers, whose work its own CPU time
// would not show.
BENCHMARK(BM_LoadTwoMegabyteGlb)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef TOVRANE_ASSET_DIR
// The rigged player model of the generated asset folder, the model the game loads most.
void BM_LoadPlayerGlb(benchmark::State& state) {
  load_scene_repeatedly(state, TOVRANE_ASSET_DIR, "models/player.glb");
}
BENCHMARK(BM_LoadPlayerGlb)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// A hundred instances of a scene spawned, then either spawning or despawning them timed.
void hundred_instances(benchmark::State& state, const std::filesystem::path& root, std::string_view path,
                       bool time_despawn) {
  App app;
  fixture::add_assets(app, root);
  app.add_plugin(ScenePlugin{});
  const auto scene = app.world().resource_mut<AssetServer>()->load<Scene>(std::string(path) + "#Scene0");
  // The scene is loaded before the loop, so the iterations measure instancing alone.
  fixture::settle(app, 2);
  for (auto _ : state) {
    // Exactly one half of each iteration is timed. For despawning, the timer is paused here and
    // resumes after the update; for spawning, it pauses after the update and resumes after the
    // despawn. Either way it is running again when the iteration ends.
    if (time_despawn) state.PauseTiming();
    std::vector<Entity> holders;
    for (int k = 0; k < 100; ++k)
      holders.push_back(app.world().spawn(Transform{}, SceneInstance{scene}));
    app.update();  // the instances spawn in pre-update
    if (time_despawn) {
      state.ResumeTiming();
    } else {
      state.PauseTiming();
    }
    // Removing the instances in both modes keeps the world the same size for every iteration.
    for (const Entity holder : holders)
      despawn_recursive(app.world(), holder);
    if (!time_despawn) state.ResumeTiming();
  }
}

void BM_InstanceSceneHundredTimes(benchmark::State& state) {
  hundred_instances(state, folder().dir.path(), "big.glb", false);
}
BENCHMARK(BM_InstanceSceneHundredTimes)->Unit(benchmark::kMillisecond);
#ifdef TOVRANE_ASSET_DIR
// Each rigged body's whole tree of bones and meshes goes with its root.
void BM_DespawnHundredPlayerInstances(benchmark::State& state) {
  hundred_instances(state, TOVRANE_ASSET_DIR, "models/player.glb", true);
}
BENCHMARK(BM_DespawnHundredPlayerInstances)->Unit(benchmark::kMillisecond);
#endif

// 200 rigs of 15 bones, each bone rotated and moved by a 30-key clip.
void BM_EvaluateTwoHundredPlayers(benchmark::State& state) {
  App app;
  app.use_manual_clock(std::chrono::milliseconds(16));
  app.add_plugin(AnimationPlugin{});
  World& world = app.world();
  auto& clips = world.init_resource<AssetStore<AnimationClip>>();
  auto& graphs = world.init_resource<AssetStore<AnimationGraph>>();
  AnimationClip clip;
  clip.name = "walk";
  std::vector<AnimationTargetId> ids;
  AnimationTargetId parent_id = target_id_from_path({});
  for (int bone = 0; bone < 15; ++bone) {
    // Each id is derived from its parent's, so the id of bone2 stands for the path bone0, bone1,
    // bone2. The rigs below must nest their bones in the same order.
    parent_id = child_target_id(parent_id, "bone" + std::to_string(bone));
    ids.push_back(parent_id);
    AnimationCurve rotation{AnimatedProperty::Rotation, Interpolation::Linear, {}, {}};
    AnimationCurve translation{AnimatedProperty::Translation, Interpolation::Linear, {}, {}};
    for (int key = 0; key < 30; ++key) {
      const float time = static_cast<float>(key) / 30.0f;
      const glm::quat q = glm::angleAxis(time + static_cast<float>(bone), glm::vec3(0, 0, 1));
      rotation.times.push_back(time);
      // The components are written as x, y, z, w by name, since glm's quaternion constructor takes
      // w first by default.
      rotation.values.emplace_back(q.x, q.y, q.z, q.w);
      translation.times.push_back(time);
      translation.values.emplace_back(0, time, 0, 0);
    }
    clip.targets.push_back({parent_id, "", {rotation, translation}});
  }
  // The time of the last key: 30 keys numbered from 0 at 30 per second end at 29/30.
  clip.duration = 29.0f / 30.0f;
  AnimationGraph graph;
  const auto node = graph.add_clip(clips.add(std::move(clip)), 1.0f);
  const auto graph_handle = graphs.add(std::move(graph));
  for (int rig = 0; rig < 200; ++rig) {
    AnimationPlayer player;
    // Staggered starts make the rigs sample different moments of the clip. Rig 199 starts at 1.99
    // s, past the clip's end, which is why it has to repeat.
    player.play(node).repeating().elapsed = static_cast<float>(rig) * 0.01f;
    const Entity top = world.spawn(Transform{}, std::move(player), AnimationGraphRef{graph_handle});
    Entity parent = top;
    for (int bone = 0; bone < 15; ++bone) {
      // Every bone becomes the parent of the next, a chain 15 deep, and each one names the top
      // entity that holds the player.
      parent =
          spawn_child(world, parent, Transform{}, AnimatedNode{ids[static_cast<std::size_t>(bone)], top});
    }
  }
  for (auto _ : state)
    app.update();
  state.counters["bones"] = 200 * 15;
}
BENCHMARK(BM_EvaluateTwoHundredPlayers)->Unit(benchmark::kMicrosecond);

}  // namespace
