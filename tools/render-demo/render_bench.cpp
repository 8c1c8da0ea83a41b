// Offscreen frame time of a lit 20,000-triangle scene with one shadow map, drawn by a camera into a
// 1280 x 720 image; and of 2,000 small cubes in 50 materials drawn into a 160 x 90 image, where the
// cost is what the renderer does per draw rather than the pixels. Needs a display (run it under xvfb-run by
// hand); not part of the test suite.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" tovrane-render-bench

#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/store.hpp"
#include "engine/diag/diagnostics_plugin.hpp"
#include "engine/diag/diagnostics_store.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/window/sdl_window_plugin.hpp"

namespace {

using namespace engine;

// A small hidden window and a camera at `eye`, looking at the origin, that draws into an off-screen image
// of `width` x `height`.
std::unique_ptr<App> bench_app(uint32_t width, uint32_t height, glm::vec3 eye_at) {
  auto app = std::make_unique<App>();
  Window window;
  window.title = "render bench";
  window.resolution.physical_width = 64;
  window.resolution.physical_height = 64;
  window.present_mode = PresentMode::AutoNoVsync;
  app->add_plugins(SdlWindowPlugin(window), AssetPlugin(std::filesystem::temp_directory_path()),
                   TransformPlugin{}, DiagnosticsPlugin{}, RenderPlugin{});
  World& world = app->world();
  auto& images = *world.resource_mut<AssetStore<Image>>();
  const auto target = images.add(*make_image(width, height, 1, ImageFormat::Rgba8Srgb,
                                             std::vector<uint8_t>(std::size_t{width} * height * 4)));
  Camera3d camera;
  camera.target_image = target;
  Transform eye = from_translation(eye_at);
  eye.rotation = glm::quatLookAtRH(glm::normalize(-eye_at), glm::vec3(0, 1, 0));
  world.spawn(camera, eye);
  return app;
}

std::unique_ptr<App> make_scene() {
  auto app = bench_app(1280, 720, {0, 8, 18});
  World& world = app->world();
  DirectionalLight sun;
  sun.illuminance = 5500.0f;
  sun.shadows_enabled = true;
  Transform sun_transform;
  sun_transform.rotation =
      glm::quatLookAtRH(glm::normalize(glm::vec3(0.5f, -1.0f, -0.3f)), glm::vec3(0, 1, 0));
  world.spawn(sun, sun_transform);
  world.insert_resource(AmbientLight{{0.3f, 0.36f, 0.48f, 1.0f}, 70.0f});
  auto& meshes = *world.resource_mut<AssetStore<Mesh>>();
  auto& materials = *world.resource_mut<AssetStore<StandardMaterial>>();
  const auto material = materials.add(StandardMaterial{});
  // 20 spheres of 32 x 16 quads: 20 x 1,024 triangles, plus the ground.
  const auto sphere = meshes.add(sphere_mesh(0.8f, 32, 16));
  for (int i = 0; i < 20; ++i) {
    world.spawn(from_translation(
                    {static_cast<float>(i % 5) * 2.5f - 5.0f, 0.8f, static_cast<float>(i / 5) * 2.5f - 4.0f}),
                MeshRef{sphere}, MaterialRef<StandardMaterial>{material}, *compute_aabb(*meshes.get(sphere)));
  }
  const auto ground = meshes.add(plane_mesh(40.0f));
  world.spawn(Transform{}, MeshRef{ground}, MaterialRef<StandardMaterial>{material},
              *compute_aabb(*meshes.get(ground)));
  return app;
}

std::unique_ptr<App> make_many_draws_scene() {
  auto app = bench_app(160, 90, {0, 30, 45});
  World& world = app->world();
  DirectionalLight sun;
  sun.illuminance = 5500.0f;
  Transform sun_transform;
  sun_transform.rotation =
      glm::quatLookAtRH(glm::normalize(glm::vec3(0.5f, -1.0f, -0.3f)), glm::vec3(0, 1, 0));
  world.spawn(sun, sun_transform);
  auto& meshes = *world.resource_mut<AssetStore<Mesh>>();
  auto& materials = *world.resource_mut<AssetStore<StandardMaterial>>();
  std::vector<Handle<StandardMaterial>> palette;
  for (int i = 0; i < 50; ++i) {
    StandardMaterial material;
    material.base_color = {static_cast<float>(i) / 50.0f, 0.5f, 1.0f - static_cast<float>(i) / 50.0f, 1.0f};
    palette.push_back(materials.add(material));
  }
  const auto cube = meshes.add(cuboid_mesh(glm::vec3(0.5f)));
  const Aabb bounds = *compute_aabb(*meshes.get(cube));
  for (int i = 0; i < 2000; ++i) {
    const glm::vec3 at{static_cast<float>(i % 50) - 25.0f, 0.0f, static_cast<float>(i / 50) - 20.0f};
    world.spawn(from_translation(at), MeshRef{cube},
                MaterialRef<StandardMaterial>{palette[static_cast<std::size_t>(i) % palette.size()]}, bounds);
  }
  return app;
}

void run_frames(benchmark::State& state, std::unique_ptr<App> app) {
  for (int i = 0; i < 3; ++i)
    app->update();
  glFinish();
  for (auto _ : state) {
    app->update();
    glFinish();  // the frame is done when the GPU is
  }
  // Where the time goes, as the renderer measured it.
  if (const auto* store = app->world().resource<DiagnosticsStore>()) {
    for (const auto& [path, diagnostic] : store->all()) {
      if (path.starts_with("render/")) state.counters[path] = diagnostic.average().value_or(0.0);
    }
  }
}

void BM_OffscreenLitFrame20kTriangles1280x720(benchmark::State& state) {
  run_frames(state, make_scene());
}
BENCHMARK(BM_OffscreenLitFrame20kTriangles1280x720)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_OffscreenFrame2000CubesFiftyMaterials160x90(benchmark::State& state) {
  run_frames(state, make_many_draws_scene());
}
BENCHMARK(BM_OffscreenFrame2000CubesFiftyMaterials160x90)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
