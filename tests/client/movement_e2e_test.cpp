// The own character walked with the keyboard against the test server: the client says on entry whether it
// runs, sends one Move per change of the held keys, and the eased model and the follow camera keep up with
// the positions the server sends back, at its running and walking speeds.

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "app_fixture.hpp"
#include "client/world/camera.hpp"
#include "client/world/camera_offset.hpp"
#include "client/world/input_state.hpp"
#include "client/world/motion.hpp"
#include "engine/window/input_script.hpp"
#include "enter_world.hpp"
#include "request_log.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

#ifdef TOVRANE_TESTSERVER_BINARY

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr float RUN = 6.0f;
constexpr float WALK = 3.0f;
// The eased model counts as standing once it is nearer than this (the square root of 0.004).
constexpr float AT_REST = 0.063f;
constexpr float LEG_SECONDS = 1.5f;

struct Own {
  glm::vec3 at;
  glm::vec3 target;
  Moving moving;
};

std::optional<Own> own(engine::World& world) {
  const auto found =
      world.query<const engine::Transform, const RenderTarget, const Moving, engine::With<LocalPlayer>>()
          .single();
  if (!found) return std::nullopt;
  const auto& [transform, target, moving] = *found;
  return Own{transform.translation, target.position, moving};
}

std::optional<glm::vec3> camera_at(engine::World& world) {
  const auto found = world.query<const engine::Transform, engine::With<GameCamera>>().single();
  if (!found) return std::nullopt;
  const auto& [transform] = *found;
  return transform.translation;
}

// What a stretch of walking showed: the server's positions and how well the model and camera kept up.
struct Leg {
  float speed = 0.0f;         // along the server's positions, per second of arrival
  glm::vec2 heading{0.0f};    // unit vector from the first position to the last
  float worst_lag = 0.0f;     // the model's largest distance from its target
  float worst_camera = 0.0f;  // the camera's largest distance from the follow pose beyond the frame's step
  int positions = 0;
};

Leg walk(HeadlessClient& client, const std::string& me, float seconds) {
  engine::World& world = client.app.world();
  const WorldState& state = client.get<WorldState>();
  Leg leg;
  std::optional<shared::Vec2> first, last;
  Clock::time_point first_at, last_at;
  glm::vec3 before = own(world)->at;
  const auto end = Clock::now() + std::chrono::duration<float>(seconds);
  while (Clock::now() < end) {
    client.app.update();
    const auto now = Clock::now();
    const auto it = state.snapshot.characters.find(me);
    if (it != state.snapshot.characters.end()) {
      const shared::Vec2 p = it->second.position;
      if (!last || p.x != last->x || p.y != last->y) {
        if (!first) {
          first = p;
          first_at = now;
        }
        last = p;
        last_at = now;
        ++leg.positions;
      }
    }
    const Own me_now = *own(world);
    leg.worst_lag = std::max(leg.worst_lag, glm::distance(me_now.at, me_now.target));
    const glm::vec3 follow = me_now.at + cam_offset() * world.resource<CameraZoom>()->value;
    const float step = glm::distance(me_now.at, before);
    leg.worst_camera = std::max(leg.worst_camera, glm::distance(*camera_at(world), follow) - step);
    before = me_now.at;
  }
  if (first && last && last_at > first_at) {
    const glm::vec2 moved{last->x - first->x, last->y - first->y};
    leg.speed = glm::length(moved) / std::chrono::duration<float>(last_at - first_at).count();
    if (glm::length(moved) > 0.0f) leg.heading = glm::normalize(moved);
  }
  std::fprintf(stderr, "leg: %d positions, %.3f units/s, heading (%.4f, %.4f), lag up to %.3f\n",
               leg.positions, leg.speed, leg.heading.x, leg.heading.y, leg.worst_lag);
  return leg;
}

TEST(MovementEndToEnd, TheKeysWalkTheCharacterAndTheViewFollows) {
  TestServerProcess server({}, true);
  ASSERT_TRUE(server.listening()) << "the test server did not start";
  RequestLog requests{server, {}};
  HeadlessClient client;
  ASSERT_EQ(enter_world(client, server.address, "walker", "Strider"), "");
  engine::World& world = client.app.world();
  const WorldState& state = client.get<WorldState>();
  const std::string me = client.get<Session>().char_key();
  const auto character = [&]() -> const shared::CharacterSnapshot* {
    const auto it = state.snapshot.characters.find(me);
    return it == state.snapshot.characters.end() ? nullptr : &it->second;
  };
  ASSERT_TRUE(client.update_until([&] { return character() && own(world); }));
  // The model stands on its first position before the keys move it.
  ASSERT_TRUE(client.update_until([&] { return !own(world)->moving.moving; }));

  // Entering the world tells the server the running flag, which starts out true.
  EXPECT_EQ(requests.await("SetRunning", 1), 1);
  EXPECT_TRUE(character()->running);
  EXPECT_EQ(requests.count("Move"), 0);

  engine::InputScript& script = client.get<engine::InputScript>();
  script.press(engine::KeyCode::W);
  const Leg running = walk(client, me, LEG_SECONDS);
  EXPECT_EQ(requests.count("Move"), 1) << "one Move for a key held through many frames";
  const glm::vec2 sent = client.get<MoveInput>().dir;
  EXPECT_NEAR(sent.x, -0.7071f, 1e-4f);
  EXPECT_NEAR(sent.y, -0.7071f, 1e-4f);
  EXPECT_NEAR(character()->direction.x, -0.7071f, 1e-4f);
  EXPECT_NEAR(character()->direction.y, -0.7071f, 1e-4f);
  EXPECT_GE(running.positions, 8);
  EXPECT_NEAR(running.speed, RUN, 0.15f * RUN);
  EXPECT_NEAR(running.heading.x, -0.7071f, 0.01f);
  EXPECT_NEAR(running.heading.y, -0.7071f, 0.01f);
  EXPECT_LE(running.worst_lag, SNAP_DISTANCE) << "the model jumped instead of walking";
  EXPECT_LE(running.worst_camera, 1e-3f);
  EXPECT_TRUE(own(world)->moving.moving);
  EXPECT_TRUE(own(world)->moving.running);

  script.release(engine::KeyCode::W);
  ASSERT_TRUE(client.update_until([&] {
    return character()->direction.x == 0.0f && character()->direction.y == 0.0f && !own(world)->moving.moving;
  }));
  EXPECT_EQ(requests.count("Move"), 2);
  EXPECT_EQ(client.get<MoveInput>().dir, glm::vec2(0.0f));
  const Own stopped = *own(world);
  EXPECT_LE(glm::distance(stopped.at, stopped.target), AT_REST);
  EXPECT_EQ(stopped.target.x, character()->position.x);
  EXPECT_EQ(stopped.target.z, character()->position.y);

  // Ctrl switches to walking: half the speed along the same heading.
  script.press(engine::KeyCode::ControlLeft).next_frame().release(engine::KeyCode::ControlLeft);
  ASSERT_TRUE(client.update_until([&] { return !character()->running; }));
  EXPECT_EQ(requests.count("SetRunning"), 2);
  EXPECT_FALSE(client.get<MoveInput>().running);
  script.press(engine::KeyCode::W);
  const Leg walking = walk(client, me, LEG_SECONDS);
  EXPECT_EQ(requests.count("Move"), 3);
  EXPECT_GE(walking.positions, 8);
  EXPECT_NEAR(walking.speed, WALK, 0.15f * WALK);
  EXPECT_NEAR(walking.heading.x, -0.7071f, 0.01f);
  EXPECT_NEAR(walking.heading.y, -0.7071f, 0.01f);
  EXPECT_LE(walking.worst_lag, SNAP_DISTANCE);
  EXPECT_LE(walking.worst_camera, 1e-3f);
  EXPECT_TRUE(own(world)->moving.moving);
  EXPECT_FALSE(own(world)->moving.running);
  EXPECT_EQ(requests.count("SetRunning"), 2);
}

#endif

}  // namespace
}  // namespace client
