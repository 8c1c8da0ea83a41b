/*
 * Checks how lerp_to_target eases an actor's Transform towards its RenderTarget and YawTarget, one
 * frame at a time. MotionApp holds a world with the snapshot's run and walk speeds, runs the
 * easing in Update and counts the stamped transforms in PostUpdate. A test spawns actors with a
 * start, a target and an optional gait, calls app.update() and compares the transform with values
 * worked out by hand. The clock is manual, so a frame is as long as the constructor's `dt` and
 * real time plays no part.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include <glm/gtc/quaternion.hpp>

#include "client/world/motion.hpp"
#include "engine/app/app.hpp"
#include "tests/client/gaits.hpp"
#include "tests/client/pi.hpp"

namespace client {
namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The cast drops any fraction of a nanosecond; 1/64 s is exactly 15,625,000 ns, so that frame
// length loses nothing.
std::chrono::nanoseconds seconds(double s) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
}

// Counts the transforms a system stamped as changed since the probe last ran.
struct Rewrites {
  std::size_t count = 0;
};
// Adds to a running total, so a test interested in certain frames must zero the count before them.
void count_rewrites(engine::Resource<Rewrites> out,
                    engine::Query<engine::Entity, engine::Changed<engine::Transform>> q) {
  out->count += q.count();
}

// A bare app with the easing alone, stepping frames of `dt` seconds.
struct MotionApp {
  engine::App app;
  explicit MotionApp(double dt, float run = 6.0f, float walk = 3.0f) {
    app.use_manual_clock(seconds(dt));
    WorldState world;
    world.snapshot.move_run_speed = run;
    world.snapshot.move_walk_speed = walk;
    app.insert_resource(std::move(world));
    app.insert_resource(Rewrites{});
    app.add_systems(engine::Update, engine::system<&lerp_to_target>());
    // PostUpdate comes after Update, so the probe sees what the easing stamped in the same frame.
    app.add_systems(engine::PostUpdate, engine::system<&count_rewrites>());
  }
  // An empty `moving` leaves the Moving component off altogether, as for the house and the corpse
  // below. The transform starts unrotated, so `yaw` is the whole turn still to make.
  engine::Entity actor(EntityId id, glm::vec3 at, glm::vec3 target, std::optional<Moving> moving,
                       float yaw = 0.0f) {
    engine::Entity e =
        app.world().spawn(std::move(id), engine::Transform{at}, RenderTarget{target}, YawTarget{yaw});
    if (moving) app.world().insert(e, *moving);
    return e;
  }
  const engine::Transform& at(engine::Entity e) { return *app.world().get<engine::Transform>(e); }
};

const EntityId HERO{EntityId::Player{"k1"}};
const EntityId MOB{EntityId::Mob{7}};

TEST(ActorMotion, MovesAtTheServersSpeedsCatchingUpAndSnapping) {
  struct Case {
    const char* what;
    EntityId id;
    std::optional<Moving> moving;
    float run;
    float off;
    double dt;
    float expected;  // the distance left after one frame
  };
  constexpr double DT = 1.0 / 64.0;
  // `expected` is the start distance less one frame's travel: 2.5 behind at run speed 6 moves
  // 15/64, about 0.234, and leaves about 2.266. That 15 is 2.5 times the base speed, as is the 7.5
  // of a walker whose base is 3. The speeds that make an actor wait appear again at 3.0 behind,
  // because the snap must not depend on them.
  const Case cases[] = {
      {"beyond the snap distance: on target", HERO, RUNNING, 6.0f, 3.0f, DT, 0.0f},
      {"at the snap distance exactly: walks", HERO, RUNNING, 6.0f, 2.5f, DT, 2.5f - 15.0f / 64.0f},
      {"1.5 behind at run speed: 14 per second", HERO, RUNNING, 6.0f, 1.5f, DT, 1.5f - 14.0f / 64.0f},
      {"0.4 behind: the base speed", HERO, RUNNING, 6.0f, 0.4f, DT, 0.4f - 6.0f / 64.0f},
      {"walking, 1.5 behind: capped at 7.5", HERO, WALKING, 6.0f, 1.5f, DT, 1.5f - 7.5f / 64.0f},
      {"a mob ignores the snapshot's speeds", MOB, RUNNING, 40.0f, 2.0f, DT, 2.0f - 2.5f / 64.0f},
      {"a long frame lands exactly", HERO, RUNNING, 6.0f, 1.0f, 5.0, 0.0f},
      {"speed 0 waits", HERO, RUNNING, 0.0f, 1.0f, DT, 1.0f},
      {"a negative speed waits", HERO, RUNNING, -1.0f, 1.0f, DT, 1.0f},
      {"a NaN speed waits", HERO, RUNNING, NaN, 1.0f, DT, 1.0f},
      {"speed 0 still snaps", HERO, RUNNING, 0.0f, 3.0f, DT, 0.0f},
      {"a NaN speed still snaps", HERO, RUNNING, NaN, 3.0f, DT, 0.0f},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    MotionApp m(test.dt, test.run, 3.0f);
    // Diagonal and uphill, so every axis must follow.
    const glm::vec3 from{10.0f, 2.0f, 20.0f};
    // Unit length, so `off` is the true distance to the target.
    const glm::vec3 dir = glm::normalize(glm::vec3{3.0f, 1.0f, -2.0f});
    const glm::vec3 target = from + dir * test.off;
    const engine::Entity e = m.actor(test.id, from, target, test.moving);
    m.app.update();
    const glm::vec3 now = m.at(e).translation;
    EXPECT_NEAR(glm::distance(now, target), test.expected, 1e-5f);
    // On arrival the position must equal the target exactly, with no rounding residue left over.
    if (test.expected == 0.0f) {
      EXPECT_EQ(now, target);
    }
    // Never sideways, never past the target.
    EXPECT_NEAR(glm::distance(from, now) + glm::distance(now, target), test.off, 1e-5f);
  }
}

TEST(ActorMotion, TurnsTheShortWayAndDropsPitchAndRoll) {
  MotionApp m(0.1);
  // An exponential approach at rate 12 over 0.1 s leaves exp(-1.2) of the angle. Actor a, heading
  // for 1.3, thus gets from yaw 0.3 to about 0.999.
  const float closed = 1.0f - std::exp(-1.2f);  // about 0.699
  // Yaw is the outermost factor, so taking away pitch and roll leaves a heading of 0.3 to start
  // from.
  const glm::quat tilted = glm::angleAxis(0.3f, glm::vec3{0, 1, 0}) *
                           glm::angleAxis(0.4f, glm::vec3{1, 0, 0}) *
                           glm::angleAxis(0.2f, glm::vec3{0, 0, 1});
  const engine::Entity a = m.actor(HERO, {}, {}, RUNNING, 1.3f);
  m.app.world().get_mut<engine::Transform>(a)->rotation = tilted;
  // 350 degrees ahead is 10 degrees back.
  const float ten = 10.0f * PI / 180.0f;
  const engine::Entity b = m.actor(HERO, {}, {}, RUNNING, 2.0f * PI - ten);
  m.app.update();
  const glm::quat expect_a = glm::angleAxis(0.3f + (1.3f - 0.3f) * closed, glm::vec3{0, 1, 0});
  const glm::quat expect_b = glm::angleAxis(-ten * closed, glm::vec3{0, 1, 0});
  // A quaternion and its negation are the same rotation, hence the absolute value.
  EXPECT_NEAR(std::abs(glm::dot(m.at(a).rotation, expect_a)), 1.0f, 1e-6f);
  EXPECT_NEAR(std::abs(glm::dot(m.at(b).rotation, expect_b)), 1.0f, 1e-6f);
  // The sign matters here: about -0.122 means b turned backwards, not on towards 350 degrees.
  EXPECT_NEAR(yaw_of(m.at(b).rotation), -ten * closed, 1e-5f);
}

TEST(ActorMotion, HousesTurnInPlaceCorpsesAreLeftAloneAndRestingActorsAreNotRewritten) {
  MotionApp m(1.0 / 64.0);
  const glm::vec3 spot{5.0f, 1.0f, 5.0f};
  const engine::Entity house = m.actor(EntityId{EntityId::House{3, 4}}, spot, spot, std::nullopt, 1.0f);
  const engine::Entity corpse =
      m.actor(EntityId{EntityId::Corpse{9}}, spot, spot + glm::vec3{1, 0, 0}, std::nullopt, 1.0f);
  m.actor(HERO, spot, spot, RUNNING, 0.0f);  // at rest from the start
  m.app.update();
  EXPECT_EQ(m.at(house).translation, spot);
  // At rate 12 a frame of 1/64 s closes about 17% of the turn, so the yaw should be near 0.17.
  EXPECT_GT(yaw_of(m.at(house).rotation), 0.1f);
  EXPECT_EQ(m.at(corpse), engine::Transform{spot});
  // 400 frames are 6.25 s, which leaves a vanishing exp(-75) of the turn.
  for (int i = 0; i < 400; ++i)
    m.app.update();
  EXPECT_NEAR(yaw_of(m.at(house).rotation), 1.0f, 1e-6f);
  // Once the house has settled, no frame stamps a transform.
  m.app.world().resource_mut<Rewrites>()->count = 0;
  // The count was zeroed after the turning frames, whose stamps would otherwise be included; these
  // two frames must add none.
  m.app.update();
  m.app.update();
  EXPECT_EQ(m.app.world().resource<Rewrites>()->count, 0u);
}

}  // namespace
}  // namespace client
