// The renderer's own CPU work per frame (no GL): gathering cameras, lights and drawables, culling
// them per view and building the sorted draw lists, for 2,000 entities sharing one mesh and material.

#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/store.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/transform/transform.hpp"

namespace {

using namespace engine;

void BM_ExtractFrame2000Entities(benchmark::State& state) {
  World world;
  auto& materials = world.init_resource<AssetStore<StandardMaterial>>();
  const auto material = materials.add(StandardMaterial{});
  const auto mesh = make_handle<Mesh>();
  Transform eye = from_translation({0, 20, 60});
  eye.rotation = glm::quatLookAtRH(glm::normalize(glm::vec3(0, -20, -60)), glm::vec3(0, 1, 0));
  world.spawn(Camera3d{}, WorldTransform{to_matrix(eye)});
  DirectionalLight sun;
  sun.shadows_enabled = true;
  world.spawn(sun, WorldTransform{});
  const Aabb unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  for (int i = 0; i < 2000; ++i) {
    const glm::vec3 at{static_cast<float>(i % 50) * 2.0f - 50.0f, 0.0f,
                       static_cast<float>(i / 50) * 2.0f - 40.0f};
    world.spawn(WorldTransform{to_matrix(from_translation(at))}, MeshRef{mesh},
                MaterialRef<StandardMaterial>{material}, unit);
  }
  RenderFrame frame;
  extract_frame(world, {1280, 720}, frame);  // inserts the visibility flags once
  for (auto _ : state) {
    extract_frame(world, {1280, 720}, frame);
    benchmark::DoNotOptimize(frame.views.front().opaque.data());
  }
  state.counters["drawn"] = static_cast<double>(frame.views.front().opaque.size());
}
BENCHMARK(BM_ExtractFrame2000Entities)->Unit(benchmark::kMicrosecond);

}  // namespace
