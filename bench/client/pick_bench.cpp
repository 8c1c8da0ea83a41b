// Pointer picking and house placement on a crowded island: 600 characters and mobs around the own character,
// whose 53 x 53 tiles hold the spawn's trees and boulders, and 20 houses. A click frame, a frame without a
// click, and a placement frame with the ghost following the pointer, each system run by itself.

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>

#include "client/world/camera_offset.hpp"
#include "client/world/pick.hpp"
#include "client/world/placement.hpp"
#include "engine/app/system.hpp"
#include "engine/ecs/command_queue.hpp"
#include "shared/map.hpp"

namespace {

// Three benchmarks share one Island, a world filled by hand with resources and entities, and run
// pick_system or placement_system on it directly, without an app around them. The island is built
// on first use and outlives every call, so buttons, cursor and deed keep whatever the last
// benchmark left. Each benchmark therefore sets the mouse button itself before timing. The click
// and placement cases also run their system once untimed and skip with an error if it did not
// react. A timed iteration covers the system and the applying of its queued commands.
constexpr glm::vec3 SPAWN{158.5f, 0.5f, 499.5f};

struct Island {
  engine::World world;
  engine::CommandQueue queue;
  engine::SystemConfig pick = engine::system<&client::pick_system>();
  engine::SystemConfig placement = engine::system<&client::placement_system>();

  Island() {
    // Called up front, so that work done by this call falls in the set-up and not in a timed loop.
    shared::baked();
    engine::Window window;
    window.resolution = engine::WindowResolution::logical(1280.0f, 720.0f);
    // The middle of the window. The camera below looks straight at SPAWN, so a click here points
    // at the own character and the crowd around it.
    window.set_cursor_position(glm::vec2{640.0f, 360.0f});
    world.insert_resource(window);
    world.insert_resource(engine::InputState<engine::MouseButton>{});
    world.insert_resource(engine::InputState<engine::KeyCode>{});
    client::Session session;
    session.account_name = "me";
    session.character_name = "hero";
    // Read before the session is moved into the world; the own character's entity below needs the
    // same key.
    const std::string own = session.char_key();
    world.insert_resource(std::move(session));
    world.insert_resource(client::DepletedNodes{});
    client::WorldState state;
    for (int32_t i = 0; i < 20; ++i) {
      shared::HouseSnapshot h;
      // Five columns by four rows, nine tiles apart: house 7 stands at tx 118, ty 549. The last is
      // at 136, 567.
      h.tx = 100 + (i % 5) * 9;
      h.ty = 540 + (i / 5) * 9;
      h.kind = static_cast<shared::HouseKind>(i % 3);
      state.snapshot.houses.push_back(h);
    }
    world.insert_resource(std::move(state));
    world.insert_resource(client::PlacingDeed{});
    world.insert_resource(client::UiHovered{});
    world.insert_resource(client::KeyboardCaptured{});
    world.insert_resource(client::CharView{});
    world.insert_resource(client::PickResult{});
    world.insert_resource(client::CurrentTarget{});
    world.insert_resource(client::SelectedHouse{});
    world.insert_resource(client::NetClient{});  // not connected: requests are dropped
    world.insert_resource(engine::AssetStore<engine::Mesh>{});
    engine::AssetStore<engine::StandardMaterial> materials;
    client::WorldAssets assets;
    // The handles must come from this store before it moves into the world, since the ghost's two
    // materials are looked up there.
    assets.ghost_valid = materials.add(engine::StandardMaterial{});
    assets.ghost_invalid = materials.add(engine::StandardMaterial{});
    world.insert_resource(std::move(materials));
    world.insert_resource(std::move(assets));

    // The follow camera's pose over the own character.
    engine::Transform camera = engine::from_translation(SPAWN + client::DEFAULT_CAM_OFFSET);
    camera.rotation =
        glm::quatLookAt(glm::normalize(-client::DEFAULT_CAM_OFFSET), glm::vec3{0.0f, 1.0f, 0.0f});
    // The world transform is written out as a matrix because no transform system runs here to
    // derive it.
    world.spawn(client::GameCamera{}, engine::Camera3d{}, engine::WorldTransform{engine::to_matrix(camera)});
    world.spawn(client::EntityId{client::EntityId::Player{own}}, client::RenderTarget{SPAWN});
    // Rows of 25 at 1.5 spacing, x 140 to 176 and z 485 to 513.5, which puts SPAWN inside the
    // crowd.
    for (int i = 0; i < 500; ++i) {
      const glm::vec3 at{140.0f + static_cast<float>(i % 25) * 1.5f, 0.0f,
                         485.0f + static_cast<float>(i / 25) * 1.5f};
      world.spawn(client::EntityId{client::EntityId::Player{"acc" + std::to_string(i) + ":hero"}},
                  client::RenderTarget{at});
    }
    // Ids run from 1 to 100, so id 10 starts the second row at x 120, z 443.
    for (uint32_t id = 1; id <= 100; ++id) {
      const glm::vec3 at{120.0f + static_cast<float>(id % 10) * 3.0f, 0.0f,
                         440.0f + static_cast<float>(id / 10) * 3.0f};
      world.spawn(client::EntityId{client::EntityId::Mob{id}}, client::RenderTarget{at});
    }
  }

  void run(engine::SystemConfig& system) {
    // Braced initialisers are evaluated left to right, so the current tick is read before it is
    // advanced.
    engine::SystemRun run{world, {world.change_tick(), world.advance_change_tick()}, queue, system.name()};
    system.body().run(run);
    // Without this, entities the system spawns through the queue would not exist for the next run.
    queue.apply(world);
  }
  // Releases and clears first, so that the press is a new one even if the button was still held.
  // run() does not touch the buttons, so one call serves a whole loop.
  void click() {
    if (auto* buttons = world.resource_mut<engine::InputState<engine::MouseButton>>()) {
      buttons->release(engine::MouseButton::Left);
      buttons->clear_frame();
      buttons->press(engine::MouseButton::Left);
    }
  }
  void no_click() {
    if (auto* buttons = world.resource_mut<engine::InputState<engine::MouseButton>>()) {
      buttons->release(engine::MouseButton::Left);
      buttons->clear_frame();
    }
  }
};

Island& island() {
  static Island built;
  return built;
}

void BM_PickClickFrame(benchmark::State& state) {
  // The qualifier is needed because the new local already hides the function of the same name in
  // its own initialiser.
  Island& island = ::island();
  // A placement benchmark leaves the deed active on the shared island.
  island.world.resource_mut<client::PlacingDeed>()->active = false;
  island.click();
  island.run(island.pick);
  const client::PickResult& result = *island.world.resource<client::PickResult>();
  // A click that was handled sets one of the two; with neither, the loop would time a frame that
  // ignored the click.
  if (!result.picked && !result.missed) {
    state.SkipWithError("the click was not seen");
    return;
  }
  for (auto _ : state)
    island.run(island.pick);
}
BENCHMARK(BM_PickClickFrame)->Unit(benchmark::kMicrosecond);

void BM_PickFrameWithoutClick(benchmark::State& state) {
  Island& island = ::island();
  island.no_click();
  for (auto _ : state)
    island.run(island.pick);
}
BENCHMARK(BM_PickFrameWithoutClick)->Unit(benchmark::kNanosecond);

// The ghost exists and follows a pointer that moves a little every frame, its colour checked each time.
void BM_PlacementFrame(benchmark::State& state) {
  Island& island = ::island();
  island.no_click();
  client::PlacingDeed& deed = *island.world.resource_mut<client::PlacingDeed>();
  // Starts from a default deed, so nothing carries over from an earlier call.
  deed = client::PlacingDeed{};
  deed.active = true;
  // Makes the ghost outside the timing; the loop then measures following alone.
  island.run(island.placement);
  if (!island.world.resource<client::PlacingDeed>()->ghost) {
    state.SkipWithError("no ghost was made");
    return;
  }
  float dx = 0.0f;
  for (auto _ : state) {
    // Steps through 0 to 41 and wraps, so the pointer runs from x 600 to 641 and differs from the
    // previous frame in every iteration, the wrap included.
    dx = dx > 40.0f ? 0.0f : dx + 1.0f;
    island.world.resource_mut<engine::Window>()->set_cursor_position(glm::vec2{600.0f + dx, 360.0f});
    island.run(island.placement);
  }
}
BENCHMARK(BM_PlacementFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
