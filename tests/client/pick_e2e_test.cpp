// The headless client against the test server's living world, clicking as a player does: a House placed
// from the starting deed beside the spawn comes back in the next snapshot and stands in the world, the same
// spot again is refused in the chat, and a right click on a skeleton targets it and starts the fight.

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/fx/effects.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/world/pick.hpp"
#include "client/world/placement.hpp"
#include "engine/window/input_script.hpp"
#include "enter_world.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

#ifdef TOVRANE_TESTSERVER_BINARY

namespace cm = shared::client_message;

constexpr uint32_t SKELETON = 1;
constexpr float CLOSE_ENOUGH = 1.5f;
// A free spot for a House on the grass west of the spawn: its footprint starts at (154, 498).
constexpr glm::vec2 HOUSE_CENTRE{155.0f, 499.5f};
constexpr shared::TileCoord HOUSE_TILE{154, 498};

std::optional<engine::Entity> entity_with(engine::World& world, const EntityId& key) {
  for (auto [entity, id] : world.query<engine::Entity, const EntityId>())
    if (id == key) return entity;
  return std::nullopt;
}

// Puts the pointer where the world camera shows `point`; false when it does not show it inside the window.
bool point_at(HeadlessClient& client, glm::vec3 point) {
  engine::World& world = client.app.world();
  const auto camera =
      world.query<const engine::Camera3d, const engine::WorldTransform, engine::With<GameCamera>>().single();
  const engine::Window& window = *world.resource<engine::Window>();
  if (!camera) return false;
  const auto& [camera3d, transform] = *camera;
  const glm::vec2 size{window.resolution.width(), window.resolution.height()};
  const auto at = engine::world_to_viewport(camera3d, transform, size, point);
  if (!at || at->x < 0.0f || at->y < 0.0f || at->x >= size.x || at->y >= size.y) return false;
  client.get<engine::InputScript>().cursor_to(*at * window.resolution.scale());
  return true;
}

// One frame with the pointer on `point` and `button` clicked there.
bool click_at(HeadlessClient& client, glm::vec3 point, engine::MouseButton button) {
  if (!point_at(client, point)) return false;
  client.get<engine::InputScript>().click(button).next_frame();
  client.app.update();
  return true;
}

void start_placing(HeadlessClient& client) {
  PlacingDeed& deed = client.get<PlacingDeed>();
  deed.kind = shared::HouseKind::House;
  deed.active = true;
  deed.skip_click = true;
  deed.rotated = false;
}

TEST(PickEndToEnd, AHouseIsPlacedAndRefusedAndARightClickedMobIsFought) {
  TestServerProcess server;
  ASSERT_TRUE(server.listening()) << "the test server did not start";
  HeadlessClient client(generated_assets_config());
  ASSERT_EQ(enter_world(client, server.address, "builder", "Mason"), "");
  engine::World& world = client.app.world();
  const WorldState& state = client.get<WorldState>();
  const std::string me_key = client.get<Session>().char_key();
  ASSERT_TRUE(client.update_until([&] {
    return entity_with(world, EntityId{EntityId::Player{me_key}}) && world.has_resource<WorldAssets>();
  }));
  // The camera settles behind the character before anything is aimed at.
  for (int i = 0; i < 10; ++i)
    client.app.update();

  // Placing, as the deed's right click starts it: the ghost follows the pointer, a left click asks for it.
  start_placing(client);
  const glm::vec3 spot{HOUSE_CENTRE.x, PLACEMENT_PLANE_HEIGHT, HOUSE_CENTRE.y};
  ASSERT_TRUE(point_at(client, spot)) << "the spot is not in view";
  client.get<engine::InputScript>().next_frame();
  client.app.update();
  ASSERT_TRUE(client.get<PlacingDeed>().ghost.has_value());
  ASSERT_TRUE(click_at(client, spot, engine::MouseButton::Left));
  EXPECT_FALSE(client.get<PlacingDeed>().active);
  const EntityId house{EntityId::House{HOUSE_TILE.x, HOUSE_TILE.y}};
  ASSERT_TRUE(client.update_until([&] { return entity_with(world, house).has_value(); }))
      << "the house never came back in a snapshot";
  ASSERT_EQ(state.snapshot.houses.size(), 1u);
  EXPECT_EQ(state.snapshot.houses[0].owner, "builder");

  // The same spot again: the server says why not, in the chat.
  const std::size_t lines = client.get<ChatExtras>().entries.size();
  start_placing(client);
  client.app.update();
  ASSERT_TRUE(click_at(client, spot, engine::MouseButton::Left));
  ASSERT_TRUE(client.update_until([&] { return client.get<ChatExtras>().entries.size() > lines; }))
      << "no refusal arrived";
  const shared::ChatEntry& refusal = client.get<ChatExtras>().entries.back();
  std::fprintf(stderr, "refusal: %s\n", std::string(refusal.text).c_str());
  EXPECT_EQ(refusal.sender, "[SERVER]");
  EXPECT_FALSE(std::string(refusal.text).empty());
  EXPECT_EQ(state.snapshot.houses.size(), 1u);

  // Up to the wandering skeleton, steering anew every frame, then a right click on it.
  ASSERT_TRUE(walk_to_mob(client, SKELETON, CLOSE_ENOUGH)) << "never reached the skeleton";
  const EntityId skeleton{EntityId::Mob{SKELETON}};
  const auto* fx = world.resource<engine::Messages<FxEvent>>();
  uint64_t cursor = fx->end_id();
  bool clicked = false;
  ASSERT_TRUE(client.update_until([&] {
    const auto entity = entity_with(world, skeleton);
    if (!entity) return false;
    const glm::vec3 at = world.get<RenderTarget>(*entity)->position;
    clicked = click_at(client, {at.x, PICK_ENTITY_HEIGHT, at.z}, engine::MouseButton::Right);
    return clicked && client.get<CurrentTarget>().target_id == std::to_string(SKELETON);
  })) << "the skeleton was never picked";
  EXPECT_EQ(client.get<CurrentTarget>().target_type, shared::TargetType::Mob);

  // Auto-attack: the own character swings without another request.
  const bool swung = client.update_until(
      [&] {
        for (const FxEvent& event : fx->since(cursor)) {
          const auto* attack = std::get_if<FxEvent::Attack>(&event.value);
          if (attack && attack->attacker_id == me_key && attack->target_type == shared::TargetType::Mob)
            return true;
        }
        cursor = fx->end_id();
        return false;
      },
      std::chrono::seconds(20));
  EXPECT_TRUE(swung) << "the right click did not start the fight";
}

#endif

}  // namespace
}  // namespace client
