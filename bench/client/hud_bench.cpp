// The HUD in a headless game frame: what an idle frame costs with the whole tree standing, and how many
// looks of nodes a frame writes (counter ui_writes, per frame), idle and while a gather runs; and what the
// item windows cost when their data change.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bench/common/counting_new.hpp"
#include "client/app/app_state.hpp"
#include "client/app/assembly.hpp"
#include "client/app/state.hpp"
#include "client/ui/hud/chest_signature.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "shared/map.hpp"

namespace {

// Nodes whose layout, text, image or colours were written in the frame.
struct UiWrites {
  std::size_t total = 0;
};

void count_ui_writes(engine::Resource<UiWrites> writes,
                     engine::Query<engine::Entity, engine::Changed<engine::UiNode>> nodes,
                     engine::Query<engine::Entity, engine::Changed<engine::UiText>> texts,
                     engine::Query<engine::Entity, engine::Changed<engine::UiImage>> images,
                     engine::Query<engine::Entity, engine::Changed<engine::BackgroundColor>> backgrounds,
                     engine::Query<engine::Entity, engine::Changed<engine::BorderColor>> borders) {
  writes->total += nodes.count() + texts.count() + images.count() + backgrounds.count() + borders.count();
}

// The client in Game with the HUD built and settled, on a clock the benchmarks step by hand.
struct HudGame {
  engine::App app;
  engine::ManualClock* clock = nullptr;
  bool ready = false;

  HudGame() {
    client::AppConfig config;
    config.backend = client::WindowBackend::Headless;
    config.build_tag = "C146S62";
#ifdef TOVRANE_ASSET_DIR
    config.asset_dir = TOVRANE_ASSET_DIR;
#endif
    config.options.frame_limit = 100000;
    client::build_app(app, config);
    clock = &app.use_manual_clock(std::chrono::milliseconds(10));
    app.insert_resource(UiWrites{});
    app.add_systems(engine::Last, engine::system<&count_ui_writes>());
    app.world().resource_mut<engine::StateRequest<client::AppState>>()->set(client::AppState::Game);
    for (int frame = 0; frame < 30; ++frame) {
      if (auto* server = app.world().resource<engine::AssetServer>()) server->wait_for_workers();
      app.update();
    }
    ready = app.world().resource<engine::CurrentState<client::AppState>>()->value == client::AppState::Game;
  }

  std::size_t writes() const {
    return app.world().resource<UiWrites>()->total;
  }
  void gather(bool running) {
    auto& progress = app.world().resource_mut<client::GatherProgress>()->running;
    if (!running) {
      progress.reset();
      return;
    }
    std::optional<shared::TileCoord> tree;
    for (int32_t x = 0; x < shared::MAP_WIDTH && !tree; ++x)
      for (int32_t y = 0; y < shared::MAP_HEIGHT && !tree; ++y)
        if (shared::prop_at(x, y) == shared::PropKind::Tree) tree = shared::TileCoord{x, y};
    // Long enough that the fill moves in every measured frame and never reaches the end.
    progress = client::GatherProgress::Running{app.world().resource<engine::Time>()->elapsed, tree->x,
                                               tree->y, 1'000'000.0f};
  }
};

HudGame& game() {
  static HudGame built;
  return built;
}

void run_frames(benchmark::State& state, bool gathering) {
  HudGame& g = game();
  if (!g.ready) {
    state.SkipWithError("the client did not reach Game");
    return;
  }
  g.gather(gathering);
  g.app.update();  // shows or hides the bar
  const std::size_t before = g.writes();
  for (auto _ : state)
    g.app.update();
  state.counters["ui_writes"] =
      benchmark::Counter(static_cast<double>(g.writes() - before), benchmark::Counter::kAvgIterations);
  g.gather(false);
  g.app.update();
}

// --- HUD cases: one block, to which the window and slot cases append their own below. ---

void BM_HudIdleGameFrame(benchmark::State& state) {
  run_frames(state, false);
}
BENCHMARK(BM_HudIdleGameFrame)->Unit(benchmark::kMicrosecond);

void BM_HudGatheringGameFrame(benchmark::State& state) {
  run_frames(state, true);
}
BENCHMARK(BM_HudGatheringGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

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
