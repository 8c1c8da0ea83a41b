/*
 * Simulates the same small world twice for a thousand frames on a fixed clock step and demands
 * identical outcomes. One system spawns movers from a pseudo-random sequence, another moves them
 * and emits a message at each bounce, a third adds those messages to a shared tally, and a fourth
 * despawns movers whose frames have run out. Each run builds its own app, so the second can match
 * only if nothing depends on real time or leftover state.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"

namespace {

using namespace engine;

struct Velocity {
  glm::vec3 value{0.0f};
};
struct Lifetime {
  int frames_left = 0;
};
struct Bounced {
  Entity entity;
};
struct Tally {
  uint64_t spawned = 0;
  uint64_t bounces = 0;
};

// A small world in motion: spawns with children, movement by frame time, despawns when a lifetime runs
// out, and messages between systems.
void spawn_movers(Deferred commands, Resource<Tally> tally, SystemLocal<uint32_t> seed) {
  *seed = *seed * 1664525u + 1013904223u;
  // Unsigned wraparound keeps the sequence repeatable. About one value in three spawns; the
  // remainders below give a speed from -8 to 8 and a lifetime from 0 to 96.
  if (*seed % 3 != 0) return;
  const float speed = static_cast<float>(*seed % 17) - 8.0f;
  const Entity mover =
      commands.spawn(Transform{}, Velocity{{speed, 3.0f, -speed}}, Lifetime{static_cast<int>(*seed % 97)});
  commands.spawn_child(mover, from_translation({0, 1, 0}));
  ++tally->spawned;
}

void move(Query<Entity, Transform, const Velocity> movers, Resource<const Time> time, Emit<Bounced> bounced) {
  for (auto [e, transform, velocity] : movers) {
    // At 3 units a second and 0.016667 s a frame, y gains about 0.05 a frame, so a bounce takes
    // around 40 frames and shorter-lived movers never reach one.
    transform->translation += velocity.value * time->delta_seconds;
    if (transform.read().translation.y > 2.0f) {
      transform->translation.y = 0.0f;
      bounced.emit({e});
    }
  }
}

void count_bounces(Receive<Bounced> bounced, Resource<Tally> tally) {
  tally->bounces += bounced.read().size();
}

void expire(Query<Entity, Lifetime> lives, Deferred commands) {
  for (auto [e, life] : lives) {
    // Decrements before testing, so a lifetime of 2 goes 1, 0, -1 and ends on the third run.
    if (--life->frames_left < 0) commands.despawn_recursive(e);
  }
}

struct Outcome {
  Tally tally;
  std::vector<float> positions;
  uint32_t entities = 0;
  Time time;

  // Floats are compared exactly and in query order, so a changed iteration order also counts as a
  // difference.
  bool operator==(const Outcome& other) const {
    return tally.spawned == other.tally.spawned && tally.bounces == other.tally.bounces &&
           positions == other.positions && entities == other.entities && time.elapsed == other.time.elapsed;
  }
};

Outcome run_thousand_frames() {
  App app;
  app.use_manual_clock(std::chrono::microseconds(16667));
  app.add_plugin(TransformPlugin{});
  app.add_message<Bounced>().insert_resource(Tally{});
  // Chained in the order the data flows: spawn, move and emit, then count.
  app.add_systems(Update, chain(system<spawn_movers>(), system<move>(), system<count_bounces>()),
                  system<expire>());
  for (int i = 0; i < 1000; ++i)
    app.update();

  Outcome out;
  out.tally = *app.world().resource<Tally>();
  for (auto [world_transform] : app.world().query<const WorldTransform>()) {
    const glm::vec3 p = translation_of(world_transform);
    out.positions.insert(out.positions.end(), {p.x, p.y, p.z});
  }
  out.entities = app.world().entity_count();
  out.time = *app.world().resource<Time>();
  return out;
}

TEST(HeadlessApp, ThousandFramesWithAManualClockGiveTheSameResultTwice) {
  const Outcome first = run_thousand_frames();
  EXPECT_GT(first.tally.spawned, 100u);
  EXPECT_GT(first.tally.bounces, 0u);
  EXPECT_GT(first.entities, 0u);
  EXPECT_EQ(first.time.elapsed, std::chrono::microseconds(16667) * 1000);
  EXPECT_TRUE(first == run_thousand_frames());
}

}  // namespace
