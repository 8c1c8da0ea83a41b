// A crowd of 500 generated hero bodies, as the island holds them at its busiest: whole headless frames
// (scenes, animation, transforms and the render system without a GL surface) with every body walking
// or every body standing, and the CPU side of a drawn frame (the extraction for one window camera).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/graph.hpp"
#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/window/headless_window_plugin.hpp"

#include <glm/gtc/quaternion.hpp>

namespace {

using namespace engine;

constexpr int kBodies = 500;
constexpr int kRow = 25;

struct Crowd {
  App app;
  std::vector<Entity> players;
};

bool loaded(const AssetServer& server, AssetId id) {
  return server.load_state(id) == LoadState::Loaded;
}

// 500 bodies on a 25 x 20 grid two metres apart, a sun, and one window camera that sees them all. With
// `walking`, every body loops the walk clip, each at its own phase.
std::unique_ptr<Crowd> make_crowd(bool walking) {
  auto crowd = std::make_unique<Crowd>();
  App& app = crowd->app;
  app.use_manual_clock(std::chrono::microseconds(16667));
  app.add_plugins(HeadlessWindowPlugin{}, AssetPlugin(TOVRANE_ASSET_DIR), TransformPlugin{}, ScenePlugin{},
                  AnimationPlugin{}, RenderPlugin{});
  World& world = app.world();
  auto& server = *world.resource_mut<AssetServer>();
  const auto body = server.load<Scene>("models/player.glb#Scene0");
  const auto clips = server.load<Gltf>("models/anims.glb");
  for (int i = 0; i < kBodies; ++i) {
    const glm::vec3 at{static_cast<float>(i % kRow) * 2.0f - 25.0f, 0.0f,
                       static_cast<float>(i / kRow) * -2.0f};
    world.spawn(from_translation(at), SceneInstance{body});
  }
  Transform eye = from_translation({0, 25, 30});
  eye.rotation = glm::quatLookAtRH(glm::normalize(glm::vec3(0, -25, -50)), glm::vec3(0, 1, 0));
  world.spawn(Camera3d{}, eye);
  DirectionalLight sun;
  sun.shadows_enabled = true;
  world.spawn(sun, Transform{});
  for (int frame = 0; frame < 1000; ++frame) {
    world.resource<AssetServer>()->wait_for_workers();
    app.update();
    const auto& assets = *world.resource<AssetServer>();
    if (!loaded(assets, body.id) || !loaded(assets, clips.id)) continue;
    crowd->players.clear();
    for (auto [entity, player] : world.query<Entity, const AnimationPlayer>())
      crowd->players.push_back(entity);
    if (crowd->players.size() >= kBodies) break;
  }
  if (crowd->players.size() < kBodies) return nullptr;
  if (walking) {
    const Gltf* file = world.resource<AssetStore<Gltf>>()->get(clips);
    AnimationGraph graph;
    const auto walk = graph.add_clip(file->named_animations.at("walk"), 1.0f);
    const auto graph_handle = world.resource_mut<AssetStore<AnimationGraph>>()->add(std::move(graph));
    for (std::size_t i = 0; i < crowd->players.size(); ++i) {
      const Entity entity = crowd->players[i];
      world.insert(entity, AnimationGraphRef{graph_handle});
      world.get_mut<AnimationPlayer>(entity)->play(walk).repeating().elapsed =
          static_cast<float>(i % 17) * 0.06f;
    }
  }
  for (int frame = 0; frame < 3; ++frame)
    app.update();
  return crowd;
}

void run_frames(benchmark::State& state, bool walking) {
  const auto crowd = make_crowd(walking);
  if (!crowd) {
    state.SkipWithError("the generated bodies did not load");
    return;
  }
  for (auto _ : state)
    crowd->app.update();
  state.counters["entities"] = crowd->app.world().entity_count();
}

void BM_CrowdWalkingHeadlessFrame(benchmark::State& state) {
  run_frames(state, true);
}
BENCHMARK(BM_CrowdWalkingHeadlessFrame)->Unit(benchmark::kMillisecond);

void BM_CrowdStandingHeadlessFrame(benchmark::State& state) {
  run_frames(state, false);
}
BENCHMARK(BM_CrowdStandingHeadlessFrame)->Unit(benchmark::kMillisecond);

// What a drawn frame adds on the CPU: the walk advanced a frame (not timed), then the extraction for
// the window camera with joint matrices and sorted draw lists.
void BM_CrowdWalkingExtraction(benchmark::State& state) {
  const auto crowd = make_crowd(true);
  if (!crowd) {
    state.SkipWithError("the generated bodies did not load");
    return;
  }
  RenderFrame frame;
  for (auto _ : state) {
    state.PauseTiming();
    crowd->app.update();
    state.ResumeTiming();
    extract_frame(crowd->app.world(), {1280, 720}, frame);
    benchmark::DoNotOptimize(frame.joint_matrices.data());
  }
  state.counters["joints"] = static_cast<double>(frame.joint_matrices.size());
  state.counters["drawn"] =
      frame.views.empty() ? 0.0 : static_cast<double>(frame.views.front().opaque.size());
}
BENCHMARK(BM_CrowdWalkingExtraction)->Unit(benchmark::kMillisecond);

}  // namespace
