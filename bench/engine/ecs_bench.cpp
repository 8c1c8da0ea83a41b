#include <benchmark/benchmark.h>

#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/world.hpp"

namespace {

using namespace engine;

struct Position {
  float x = 0, y = 0, z = 0;
};
struct Velocity {
  float x = 1, y = 2, z = 3;
};

// Items are entities; divide the time per item by two for the time per entity and component.
void query_two_components(benchmark::State& state) {
  World world;
  for (int i = 0; i < 100'000; ++i)
    world.spawn(Position{}, Velocity{});
  for (auto _ : state) {
    world.advance_change_tick();
    for (auto [position, velocity] : world.query<Position, const Velocity>()) {
      Position& p = *position;
      p.x += velocity.x;
      p.y += velocity.y;
      p.z += velocity.z;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(query_two_components);

void query_two_components_read_only(benchmark::State& state) {
  World world;
  for (int i = 0; i < 100'000; ++i)
    world.spawn(Position{}, Velocity{});
  for (auto _ : state) {
    float sum = 0;
    for (auto [position, velocity] : world.query<const Position, const Velocity>())
      sum += position.x + velocity.x;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(query_two_components_read_only);

// Items are entities spawned (with two components) and later despawned, both through commands.
void deferred_spawn_despawn(benchmark::State& state) {
  World world;
  CommandQueue queue;
  std::vector<Entity> spawned(10'000);
  for (auto _ : state) {
    Deferred commands(world, queue);
    for (auto& e : spawned)
      e = commands.spawn(Position{}, Velocity{});
    queue.apply(world);
    for (const Entity e : spawned)
      commands.despawn(e);
    queue.apply(world);
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(deferred_spawn_despawn);

// Items are system runs: one frame of 200 empty systems, no log layer attached.
void schedule_of_empty_systems(benchmark::State& state) {
  App app;
  app.use_manual_clock(std::chrono::milliseconds(16));
  for (int i = 0; i < 200; ++i)
    app.add_systems(Update, system([] {}, "bench::empty_" + std::to_string(i)));
  app.update();
  for (auto _ : state)
    app.update();
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(schedule_of_empty_systems);

}  // namespace
