// What the HUD's item windows cost when their data change.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "bench/common/counting_new.hpp"
#include "client/ui/hud/chest_signature.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/node.hpp"

// --- Item window contents and the trade chest's signature ---
namespace {

// A full chest of mixed stacks with a purse, as a busy island keeps it.
shared::ChestSnapshot full_chest() {
  shared::ChestSnapshot chest;
  const char* names[] = {"Bread", "Log_01", "Stone_01", "Cheese", "Sword_04"};
  for (int i = 0; i < 15; ++i)
    chest.items.slots.push_back(shared::ItemStack{names[i % 5], 1 + i * 6, 99, "Material"});
  chest.coins = 1'234'567;
  return chest;
}

// The window manager's rebuild: the old contents go, the builder spawns the new, and the commands apply.
template <class Build>
void rebuild_loop(benchmark::State& state, Build build) {
  engine::World world;
  engine::CommandQueue queue;
  const engine::Entity content = world.spawn(engine::UiNode{});
  for (auto _ : state) {
    if (const auto* children = world.get<engine::Children>(content)) {
      const std::vector<engine::Entity> old = children->entities;
      for (const engine::Entity child : old)
        engine::despawn_recursive(world, child);
    }
    engine::Deferred commands(world, queue);
    build(commands, content);
    queue.apply(world);
  }
}

void BM_TradeChestRebuild(benchmark::State& state) {
  client::WorldState world;
  world.snapshot.chest = full_chest();
  rebuild_loop(state, [&](engine::Deferred& commands, engine::Entity content) {
    client::build_chest_content(commands, content, world);
  });
}
BENCHMARK(BM_TradeChestRebuild);

void BM_InventoryRebuild(benchmark::State& state) {
  client::PlayerData player;
  player.inventory = shared::Inventory{full_chest().items.slots, 5};
  player.coins = 1'234'567;
  rebuild_loop(state, [&](engine::Deferred& commands, engine::Entity content) {
    client::build_inventory_content(commands, content, player);
  });
}
BENCHMARK(BM_InventoryRebuild);

void BM_ChestSignatureFullChest(benchmark::State& state) {
  const std::optional<shared::ChestSnapshot> chest = full_chest();
  const uint64_t before = bench_alloc::heap_allocations();
  for (auto _ : state)
    benchmark::DoNotOptimize(client::chest_signature(chest));
  state.counters["allocs_per_op"] = benchmark::Counter(
      static_cast<double>(bench_alloc::heap_allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ChestSignatureFullChest);

}  // namespace
