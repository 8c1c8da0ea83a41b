#pragma once
// The game client on its real window, in Game with the world's assets loaded, and the game camera placed
// by hand: where the world screenshot checks and the world frame benchmark both start.

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "client/app/app_state.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/world/camera.hpp"
#include "client/world/camera_offset.hpp"
#include "client/world/entities.hpp"
#include "client/world/props.hpp"
#include "client/world/skybox.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "tests/gpu/client_window.hpp"

namespace gpu_test {

// A low eye behind a player standing by the campfire, on the follow camera's heading (from +x and +z),
// looking across the island at the fire: sea in the foreground, grass and trees beyond, sky above.
// The follow offset itself looks down too steeply to show any sky.
inline constexpr glm::vec3 CAMPFIRE_VIEW_EYE{175.0f, 5.0f, 515.0f};
inline constexpr glm::vec3 CAMPFIRE_VIEW_FOCUS{160.0f, 1.7f, 498.0f};

// The fire from a couple of units away, a little above its logs.
inline constexpr glm::vec3 CAMPFIRE_CLOSE_EYE{161.6f, 1.9f, 499.6f};
inline constexpr glm::vec3 CAMPFIRE_CLOSE_FOCUS{160.0f, 0.9f, 498.0f};

// The client on a window of `width` x `height`, asked for Game; the first update opens the state.
inline void build_world_view(engine::App& app, uint32_t width, uint32_t height, const char* asset_dir) {
  build_client_window(app, width, height, asset_dir);
  app.world().resource_mut<engine::StateRequest<client::AppState>>()->set(client::AppState::Game);
}

// Everything the island view waits for: no load pending, the sky box assembled (or switched off), the
// props merged and every scene instance (campfire, chest) spawned.
inline bool world_view_ready(engine::World& world) {
  const auto* state = world.resource<engine::CurrentState<client::AppState>>();
  const auto* server = world.resource<engine::AssetServer>();
  const auto* props = world.resource<client::PropBake>();
  const auto* sky = world.resource<client::SkyboxFaces>();
  return state && state->value == client::AppState::Game && server && server->idle() && props &&
         props->baked && sky && sky->done && !world.query<const engine::SceneInstance>().empty() &&
         world.query<const engine::SceneInstance, engine::Without<engine::SceneInstanceReady>>().empty();
}

// Runs frames until the view is ready (then a few more, so that what was spawned last is drawn), or the
// time is up. True when it got there.
inline bool run_until_ready(engine::App& app, std::chrono::seconds budget) {
  const auto deadline = std::chrono::steady_clock::now() + budget;
  int settled = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    app.world().resource<engine::AssetServer>()->wait_for_workers();
    app.update();
    settled = world_view_ready(app.world()) ? settled + 1 : 0;
    if (settled >= 5) return true;
  }
  return false;
}

// Puts the game camera at `eye`, looking at `focus` with +Y up; the next frame draws from there. The follow
// offset gives the eye when it can, the character view's orbit otherwise.
inline void place_game_camera(engine::World& world, glm::vec3 eye, glm::vec3 focus) {
  const glm::vec3 under = focus - glm::vec3{0.0f, client::LOOK_AT_HEIGHT, 0.0f};
  // The follow camera aims above the one own character: a stand-in under the focus takes that part, and a
  // synced own character gives it up, so that the picture shows what was asked for.
  std::optional<engine::Entity> stand_in;
  std::vector<engine::Entity> synced;
  for (auto [entity, id] : world.query<engine::Entity, engine::Optional<const client::EntityId>,
                                       engine::With<client::LocalPlayer>>()) {
    if (id) {
      synced.push_back(entity);
    } else {
      stand_in = entity;
    }
  }
  for (const engine::Entity entity : synced)
    world.remove<client::LocalPlayer>(entity);
  if (stand_in) {
    world.get_mut<engine::Transform>(*stand_in)->translation = under;
  } else {
    world.spawn(client::GameEntity{}, client::LocalPlayer{}, engine::Transform{under});
  }
  const glm::vec3 offset = eye - under;
  const glm::vec3 follow = client::cam_offset();
  const float zoom = offset.y / follow.y;
  client::CharView& view = *world.resource_mut<client::CharView>();
  const bool followable = zoom >= client::CAMERA_ZOOM_MIN && zoom <= client::CAMERA_ZOOM_MAX &&
                          glm::length(follow * zoom - offset) < 1e-4f;
  if (!followable) {
    view.enter(offset, std::nullopt, std::nullopt);
    return;
  }
  view.active = false;
  world.resource_mut<client::CameraZoom>()->value = zoom;
}

// Hides the HUD's tree, for pictures that judge the island itself: plates and buttons would cover parts of
// it.
inline void hide_hud(engine::World& world) {
  for (auto [node] : world.query<engine::UiNode, engine::With<client::HudRoot>>())
    node->display = engine::Display::None;
}

// Where a world point lands in a `size` picture of the game camera's view; none without a game camera or
// when the point is out of the camera's depth range.
inline std::optional<glm::vec2> on_game_screen(engine::World& world, glm::vec2 size, glm::vec3 point) {
  const auto camera =
      world.query<const engine::Camera3d, const engine::WorldTransform, engine::With<client::GameCamera>>()
          .single();
  if (!camera) return std::nullopt;
  const auto [lens, transform] = *camera;
  return engine::world_to_viewport(lens, transform, size, point);
}

}  // namespace gpu_test
