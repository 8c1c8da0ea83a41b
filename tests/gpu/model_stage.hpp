#pragma once
// A small lit stage in a real window for pictures of generated models: models spawned from the asset
// folder and their bounds taken from the meshes the scenes spawned.

#include <glm/ext/quaternion_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animation_plugin.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/aabb.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/window/sdl_window_plugin.hpp"
#include "engine/window/window.hpp"
#include "tests/gpu/capture.hpp"
#include "tests/gpu/shot.hpp"

namespace gpu_test {

// The background every stage clears to (sRGB), a teal that no generated model wears, and the same
// colour as the screenshot stores it.
inline constexpr glm::vec4 stage_background{0.0f, 0.7f, 0.78f, 1.0f};
inline constexpr Rgb stage_background_rgb{0, 178, 199};

inline engine::Transform looking_at(glm::vec3 eye, glm::vec3 target) {
  engine::Transform transform = engine::from_translation(eye);
  transform.rotation = glm::quatLookAtRH(glm::normalize(target - eye), glm::vec3(0, 1, 0));
  return transform;
}

// A window of the given size with the renderer, scenes and animation over the asset folder, daylight from
// above the camera's right shoulder, and no camera yet.
inline void build_stage(engine::App& app, const std::filesystem::path& asset_dir, uint32_t width,
                        uint32_t height) {
  engine::Window window;
  window.title = "model stage";
  window.resolution.physical_width = width;
  window.resolution.physical_height = height;
  window.present_mode = engine::PresentMode::AutoNoVsync;
  app.add_plugins(engine::SdlWindowPlugin(window), engine::InputPlugin{}, engine::AssetPlugin(asset_dir),
                  engine::TransformPlugin{}, engine::ScenePlugin{}, engine::AnimationPlugin{},
                  engine::RenderPlugin{});
  app.insert_resource(engine::ClearColor{stage_background});
  app.insert_resource(engine::AmbientLight{{0.3f, 0.36f, 0.48f, 1.0f}, 70.0f});
  engine::DirectionalLight sun;
  sun.illuminance = 5500.0f;
  app.world().spawn(sun, looking_at({0, 0, 0}, {-0.4f, -0.7f, -1.0f}));
}

// An entity that spawns the model's first scene below itself once the file has loaded.
inline engine::Entity spawn_model(engine::World& world, const std::string& path) {
  const auto scene = world.resource_mut<engine::AssetServer>()->load<engine::Scene>(path + "#Scene0");
  return world.spawn(engine::Transform{}, engine::SceneInstance{scene});
}

// Runs frames until every holder has spawned its scene and the transforms below have been propagated;
// false when a model failed to load or did not spawn in time.
inline bool settle(engine::App& app, const std::vector<engine::Entity>& holders) {
  engine::World& world = app.world();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    world.resource<engine::AssetServer>()->wait_for_workers();
    app.update();
    bool ready = true;
    for (const engine::Entity holder : holders) {
      const auto* instance = world.get<engine::SceneInstance>(holder);
      if (!instance ||
          world.resource<engine::AssetServer>()->load_state(instance->handle) == engine::LoadState::Failed) {
        return false;
      }
      ready = ready && world.has<engine::SceneInstanceReady>(holder);
    }
    if (ready) {
      app.update();  // the spawned nodes get their world transforms in this frame's post-update
      return true;
    }
  }
  return false;
}

// The bounds, in the holder's own space, of every mesh spawned below it, as placed in the rest pose. A
// skinned mesh is drawn by its joints, which sit where the mesh was bound until a clip moves them, so its
// node's placement holds for it too. None when nothing below has a mesh.
inline std::optional<engine::Aabb> model_bounds(const engine::World& world, engine::Entity holder) {
  const auto* holder_world = world.get<engine::WorldTransform>(holder);
  if (!holder_world) return std::nullopt;
  const glm::mat4 to_holder = glm::inverse(holder_world->matrix);
  std::optional<engine::Aabb> bounds;
  std::vector<engine::Entity> stack{holder};
  while (!stack.empty()) {
    const engine::Entity entity = stack.back();
    stack.pop_back();
    if (const auto* children = world.get<engine::Children>(entity)) {
      stack.insert(stack.end(), children->entities.begin(), children->entities.end());
    }
    const auto* box = world.get<engine::Aabb>(entity);
    const auto* placed = world.get<engine::WorldTransform>(entity);
    if (!box || !placed) continue;
    const glm::mat4 matrix = to_holder * placed->matrix;
    for (int corner = 0; corner < 8; ++corner) {
      const glm::vec3 local{corner & 1 ? box->max.x : box->min.x, corner & 2 ? box->max.y : box->min.y,
                            corner & 4 ? box->max.z : box->min.z};
      const glm::vec3 point = glm::vec3(matrix * glm::vec4(local, 1.0f));
      if (!bounds) bounds = engine::Aabb{point, point};
      bounds->min = glm::min(bounds->min, point);
      bounds->max = glm::max(bounds->max, point);
    }
  }
  return bounds;
}

}  // namespace gpu_test
