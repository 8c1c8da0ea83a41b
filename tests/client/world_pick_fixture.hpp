#pragma once
// Picking and house placement on their own: the two systems in a headless app at window scale factor 2,
// a world camera the test places, a scripted pointer and a loopback peer that reads what is sent.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "client/world/pick.hpp"
#include "client/world/placement.hpp"
#include "engine/app/app.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/window/headless_window_plugin.hpp"
#include "engine/window/input_script.hpp"
#include "loopback.hpp"

namespace client {

inline constexpr float PICK_SCALE = 2.0f;
inline constexpr glm::vec2 PICK_LOGICAL_SIZE{640.0f, 360.0f};
// Where the test server puts a new character: grass between the paths south of the chest.
inline constexpr glm::vec3 PICK_PLAYER_AT{158.5f, 0.5f, 499.5f};

struct PickWorld {
  static Session own_session() {
    Session session;
    session.account_name = "Ann";
    session.character_name = "Bo";
    return session;
  }
  static std::string own_key() { return own_session().char_key(); }

  PickWorld() {
    engine::Window window;
    window.resolution.physical_width = static_cast<uint32_t>(PICK_LOGICAL_SIZE.x * PICK_SCALE);
    window.resolution.physical_height = static_cast<uint32_t>(PICK_LOGICAL_SIZE.y * PICK_SCALE);
    window.resolution.scale_factor = PICK_SCALE;
    app.use_manual_clock(std::chrono::milliseconds(16));
    app.add_plugin(engine::HeadlessWindowPlugin{window});
    app.add_plugin(engine::InputPlugin{});
    app.insert_resource(own_session());
    app.insert_resource(DepletedNodes{});
    app.insert_resource(WorldState{});
    app.insert_resource(PlacingDeed{});
    app.insert_resource(UiHovered{});
    app.insert_resource(KeyboardCaptured{});
    app.insert_resource(CharView{});
    app.insert_resource(PickResult{});
    app.insert_resource(CurrentTarget{});
    app.insert_resource(SelectedHouse{});
    app.insert_resource(NetClient{});
    app.insert_resource(engine::AssetStore<engine::Mesh>{});
    engine::AssetStore<engine::StandardMaterial> materials;
    WorldAssets assets;
    assets.ghost_valid = materials.add(engine::StandardMaterial{});
    assets.ghost_invalid = materials.add(engine::StandardMaterial{});
    app.insert_resource(std::move(materials));
    app.insert_resource(std::move(assets));
    app.add_systems(engine::Update,
                    engine::chain(engine::system<&pick_system>(), engine::system<&placement_system>()));
    camera = app.world().spawn(GameCamera{}, engine::Camera3d{}, engine::WorldTransform{});
    connect();
  }

  template <class T>
  T& get() {
    return *app.world().resource_mut<T>();
  }
  engine::InputScript& script() { return get<engine::InputScript>(); }
  const WorldAssets& assets() { return get<WorldAssets>(); }

  // Straight down from `height` above the ground point, image up along -Z; written as an exact matrix so that
  // points on the camera's axis project exactly onto the viewport's centre.
  void look_down_at(glm::vec2 ground, float height) {
    glm::mat4 m{1.0f};
    m[1] = {0.0f, 0.0f, -1.0f, 0.0f};
    m[2] = {0.0f, 1.0f, 0.0f, 0.0f};
    m[3] = {ground.x, height, ground.y, 1.0f};
    app.world().get_mut<engine::WorldTransform>(camera)->matrix = m;
  }
  // Straight up from below the ground: no pointer ray meets it.
  void look_up_from(glm::vec2 ground) {
    glm::mat4 m{1.0f};
    m[1] = {0.0f, 0.0f, 1.0f, 0.0f};
    m[2] = {0.0f, -1.0f, 0.0f, 0.0f};
    m[3] = {ground.x, -5.0f, ground.y, 1.0f};
    app.world().get_mut<engine::WorldTransform>(camera)->matrix = m;
  }

  // Where a world point shows, in logical pixels.
  glm::vec2 shows_at(glm::vec3 point) {
    const auto* camera3d = app.world().get<engine::Camera3d>(camera);
    const auto* transform = app.world().get<engine::WorldTransform>(camera);
    const auto at = engine::world_to_viewport(*camera3d, *transform, PICK_LOGICAL_SIZE, point);
    EXPECT_TRUE(at.has_value());
    return at.value_or(glm::vec2{0.0f});
  }

  engine::Entity spawn(EntityId id, glm::vec3 target) {
    return app.world().spawn(std::move(id), RenderTarget{target});
  }
  engine::Entity spawn_player(glm::vec3 at = PICK_PLAYER_AT) {
    return spawn(EntityId{EntityId::Player{get<Session>().char_key()}}, at);
  }

  // One frame with the pointer at a logical point and, if given, that button clicked.
  void frame_at(glm::vec2 logical, std::optional<engine::MouseButton> button = std::nullopt) {
    script().cursor_to(logical * PICK_SCALE);
    if (button) script().click(*button);
    script().next_frame();
    app.update();
  }
  void tap(engine::KeyCode key) {
    script().tap(key).next_frame();
    app.update();
  }
  void frame() {
    script().next_frame();
    app.update();
  }

  void connect() {
    NetClient& net = get<NetClient>();
    net.connect(listener.address());
    for (int i = 0; i < 5000 && !net.connected(); ++i) {
      net.poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(net.connected());
    peer = listener.accept();
    ASSERT_TRUE(peer.has_value());
  }
  // What the client sent since the last call.
  std::vector<shared::ClientMessage> sent() {
    return read_client_messages(*peer, pending, std::chrono::milliseconds(30));
  }

  engine::App app;
  engine::Entity camera;
  LoopbackListener listener;
  std::optional<LoopbackPeer> peer;
  std::vector<uint8_t> pending;
};

}  // namespace client
