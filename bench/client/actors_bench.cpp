// A crowded island on the real headless client in Game: 500 characters, 100 mobs, the 11 dressed NPCs,
// 50 corpses and 20 houses, their models loaded. The whole frame, the snapshot sync on its own, and the
// easing with the corpse systems on their own, with everyone standing and with all 600 characters and
// mobs stepping each frame.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/client/actor_crowd.hpp"
#include "client/app/app_state.hpp"
#include "client/app/assembly.hpp"
#include "client/world/anim_systems.hpp"
#include "client/world/corpse_settle.hpp"
#include "client/world/motion.hpp"
#include "client/world/sync_entities.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/scene/scene.hpp"

namespace {

// The client in Game with the crowd spawned and every model instanced, built once for all benchmarks.
struct Crowd {
  engine::App app;
  bool ready = false;

  Crowd() {
#ifdef TOVRANE_ASSET_DIR
    bench_crowd::enter_game(app, bench_crowd::crowd());
    ready = bench_crowd::settle(app, std::chrono::seconds(120), [&] {
      return app.world().query<const client::EntityId, const client::YawTarget>().count() == 681;
    });
#endif
  }

  // Every character and mob one small step along x, back and forth, as a server tick would bring.
  void step_everyone(float dx) {
    shared::WorldSnapshot& snapshot = app.world().resource_mut<client::WorldState>()->snapshot;
    for (auto& [key, c] : snapshot.characters)
      c.position.x += dx;
    for (auto& [id, m] : snapshot.mobs)
      m.position.x += dx;
  }
};

Crowd& crowd_app() {
  static Crowd loaded;
  return loaded;
}

// Runs the sync on the app's world by itself, as the schedule would.
// With `snapshot_new`, the world state reads as written since the last run, as after a server step.
void sync_once(engine::World& world, engine::CommandQueue& queue, client::SyncMemo& memo, bool snapshot_new) {
  const engine::SystemTicks ticks{world.change_tick(), world.change_tick() + 1};
  const auto* assets = world.resource<client::WorldAssets>();
  engine::ChangeTicks world_ticks = *world.resource_ticks<client::WorldState>();
  if (snapshot_new) world_ticks.changed = ticks.this_run;
  client::sync_entities(
      engine::Deferred(world, queue),
      engine::Resource<const client::WorldState>(*world.resource<client::WorldState>(), world_ticks, ticks),
      engine::Resource<const client::Session>(*world.resource<client::Session>(),
                                              *world.resource_ticks<client::Session>(), ticks),
      engine::OptionalResource<const client::WorldAssets>(
          assets, *world.resource_ticks<client::WorldAssets>(), ticks),
      engine::Resource<const engine::Time>(*world.resource<engine::Time>(),
                                           *world.resource_ticks<engine::Time>(), ticks),
      world.query<engine::Entity, const client::EntityId, client::RenderTarget, client::YawTarget,
                  const engine::Transform, engine::Optional<client::Moving>,
                  engine::Optional<client::Seated>>(ticks),
      world.query<engine::Changed<client::EntityId>>(ticks),
      world.query<engine::Changed<client::RenderTarget>>(ticks),
      world.query<engine::Changed<client::YawTarget>>(ticks),
      world.query<engine::Changed<client::Seated>>(ticks), world.query<const engine::Transform>(ticks),
      engine::SystemLocal(memo));
  queue.apply(world);
}

// Runs the animation state machine on the app's world by itself, as the schedule would.
void animate_once(engine::World& world, engine::CommandQueue& queue) {
  const engine::SystemTicks ticks{world.change_tick(), world.change_tick() + 1};
  using Graphs = engine::AssetStore<engine::AnimationGraph>;
  // Binding is done in steady state, so nothing writes the graph store and its stamp can stay local.
  engine::Tick graphs_stamp = 0;
  client::animate_walks(
      engine::Deferred(world, queue),
      engine::Resource<Graphs>(*world.resource_mut<Graphs>(), *world.resource_ticks<Graphs>(), ticks,
                               graphs_stamp),
      world.query<const engine::Children>(ticks), world.query<engine::AnimationPlayer>(ticks),
      world.query<engine::Entity, client::AnimCtl, const client::AnimClips, const client::Moving,
                  engine::Optional<const client::Seated>, engine::Optional<const client::TwoHanded>,
                  engine::Optional<const client::LocalPlayer>>(ticks),
      engine::OptionalResource<const client::GatherProgress>(
          world.resource<client::GatherProgress>(), *world.resource_ticks<client::GatherProgress>(), ticks),
      engine::Resource<const engine::Time>(*world.resource<engine::Time>(),
                                           *world.resource_ticks<engine::Time>(), ticks));
  queue.apply(world);
}

// The easing and both corpse systems on the app's world by themselves, as the schedule would run them in
// a frame of `time`'s delta.
void move_once(engine::World& world, engine::CommandQueue& queue, const engine::Time& time,
               client::YawMemo& yaws, client::CorpseGroundScratch& grounds) {
  const engine::SystemTicks ticks{world.change_tick(), world.change_tick() + 1};
  const engine::ChangeTicks time_ticks{};
  const engine::Resource<const engine::Time> clock(time, time_ticks, ticks);
  client::lerp_to_target(
      world.query<engine::Entity, engine::Transform, const client::RenderTarget, const client::YawTarget,
                  const client::EntityId, engine::Optional<const client::Moving>>(ticks),
      clock,
      engine::Resource<const client::WorldState>(*world.resource<client::WorldState>(),
                                                 *world.resource_ticks<client::WorldState>(), ticks),
      engine::SystemLocal(yaws));
  client::corpse_tumble_system(
      engine::Deferred(world, queue), clock,
      world.query<engine::Entity, client::CorpseTumble, const client::YawTarget, engine::Transform>(ticks));
  client::corpse_ground_system(
      world.query<engine::Entity, engine::Transform, const client::CorpseGround, const engine::Children>(
          ticks),
      world.query<const engine::Children>(ticks),
      world.query<const engine::Aabb, const engine::WorldTransform>(ticks),
      world.query<engine::Entity, engine::With<engine::Aabb>>(ticks),
      world.query<engine::Entity, engine::Changed<engine::WorldTransform>>(ticks),
      world.query<engine::Entity, engine::Changed<client::CorpseGround>>(ticks),
      world.query<engine::Entity, engine::Changed<engine::Children>>(ticks),
      world.query<engine::Entity, engine::Changed<engine::Aabb>>(ticks),
      engine::Removed<engine::Children>(&world.watch_removals<engine::Children>(), ticks),
      engine::Removed<engine::Aabb>(&world.watch_removals<engine::Aabb>(), ticks),
      engine::Removed<engine::WorldTransform>(&world.watch_removals<engine::WorldTransform>(), ticks),
      engine::SystemLocal(grounds));
  queue.apply(world);
}

void frame(benchmark::State& state, bool stepping) {
  Crowd& crowd = crowd_app();
  if (!crowd.ready) {
    state.SkipWithError("the crowd did not load");
    return;
  }
  bench_crowd::use_threads(crowd.app.world(), state.range(0));
  float dx = 0.05f;
  for (auto _ : state) {
    if (stepping) crowd.step_everyone(dx = -dx);
    crowd.app.update();
  }
}

void sync_only(benchmark::State& state, bool stepping) {
  Crowd& crowd = crowd_app();
  if (!crowd.ready) {
    state.SkipWithError("the crowd did not load");
    return;
  }
  engine::CommandQueue queue;
  client::SyncMemo memo;
  float dx = 0.05f;
  for (auto _ : state) {
    if (stepping) crowd.step_everyone(dx = -dx);
    sync_once(crowd.app.world(), queue, memo, stepping);
  }
}

void BM_CrowdFrameStill(benchmark::State& state) {
  frame(state, false);
}
void BM_CrowdFrameEveryoneSteps(benchmark::State& state) {
  frame(state, true);
}
void BM_CrowdSyncStill(benchmark::State& state) {
  sync_only(state, false);
}
void BM_CrowdSyncEveryoneSteps(benchmark::State& state) {
  sync_only(state, true);
}
// Steady state: every actor bound and playing its loop.
void BM_CrowdAnimateWalks(benchmark::State& state) {
  Crowd& crowd = crowd_app();
  if (!crowd.ready) {
    state.SkipWithError("the crowd did not load");
    return;
  }
  engine::CommandQueue queue;
  engine::World& world = crowd.app.world();
  animate_once(world, queue);
  std::size_t bound = 0;
  for (auto [ctl] : world.query<const client::AnimCtl>())
    bound += ctl.player.has_value();
  state.counters["bound"] = static_cast<double>(bound);
  for (auto _ : state)
    animate_once(world, queue);
}

// The actors' motion alone, timed by hand so that the server's steps and the sync that turns them into
// targets stay out of it. With `tumbling` every corpse is falling over, their most expensive frames.
void motion_only(benchmark::State& state, bool tumbling) {
  Crowd& crowd = crowd_app();
  if (!crowd.ready) {
    state.SkipWithError("the crowd did not load");
    return;
  }
  engine::World& world = crowd.app.world();
  engine::CommandQueue queue;
  client::YawMemo yaws;
  client::CorpseGroundScratch grounds;
  client::SyncMemo memo;
  engine::Time time;
  engine::advance(time, std::chrono::microseconds(16'667));
  std::vector<engine::Entity> corpses;
  for (auto [entity, ground] : world.query<engine::Entity, const client::CorpseGround>())
    corpses.push_back(entity);
  float dx = 0.05f;
  for (auto _ : state) {
    crowd.step_everyone(dx = -dx);
    sync_once(world, queue, memo, true);
    if (tumbling) {
      for (const engine::Entity corpse : corpses)
        world.insert(corpse, client::CorpseTumble{0.0f});
    }
    const auto start = std::chrono::steady_clock::now();
    move_once(world, queue, time, yaws, grounds);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  for (const engine::Entity corpse : corpses)
    world.remove<client::CorpseTumble>(corpse);
  // Nothing propagated the corpses' poses meanwhile; a few whole frames lay them back on the ground.
  for (int i = 0; i < 3; ++i)
    crowd.app.update();
  state.counters["corpses"] = static_cast<double>(corpses.size());
}

void BM_CrowdMotionEveryoneSteps(benchmark::State& state) {
  motion_only(state, false);
}
void BM_CrowdMotionEveryoneStepsCorpsesFalling(benchmark::State& state) {
  motion_only(state, true);
}

BENCHMARK(BM_CrowdMotionEveryoneSteps)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdMotionEveryoneStepsCorpsesFalling)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdAnimateWalks)->Unit(benchmark::kMicrosecond);
// The frame on the engine's default threads and on one.
BENCHMARK(BM_CrowdFrameStill)->Unit(benchmark::kMicrosecond)->ArgName("threads")->Arg(4)->Arg(1);
BENCHMARK(BM_CrowdFrameEveryoneSteps)->Unit(benchmark::kMicrosecond)->ArgName("threads")->Arg(4)->Arg(1);
BENCHMARK(BM_CrowdSyncStill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrowdSyncEveryoneSteps)->Unit(benchmark::kMicrosecond);

}  // namespace
