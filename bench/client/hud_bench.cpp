// The HUD in a headless game frame: what an idle frame costs with the whole tree standing, and how many
// looks of nodes a frame writes (counter ui_writes, per frame), idle and while a gather runs; and what the
// item windows cost when their data change.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/common/counting_new.hpp"
#include "client/app/app_state.hpp"
#include "client/app/assembly.hpp"
#include "client/app/state.hpp"
#include "client/ui/hud/chat.hpp"
#include "client/ui/hud/chest_signature.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/log/layer.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "shared/map.hpp"

namespace {

// Nodes whose layout, text, image or colours were written in the frame, and nodes spawned.
struct UiWrites {
  std::size_t total = 0;
  std::size_t spawned = 0;
};

void count_ui_writes(engine::Resource<UiWrites> writes,
                     engine::Query<engine::Entity, engine::Added<engine::UiNode>> added,
                     engine::Query<engine::Entity, engine::Changed<engine::UiNode>> nodes,
                     engine::Query<engine::Entity, engine::Changed<engine::UiText>> texts,
                     engine::Query<engine::Entity, engine::Changed<engine::UiImage>> images,
                     engine::Query<engine::Entity, engine::Changed<engine::BackgroundColor>> backgrounds,
                     engine::Query<engine::Entity, engine::Changed<engine::BorderColor>> borders) {
  writes->total += nodes.count() + texts.count() + images.count() + backgrounds.count() + borders.count();
  writes->spawned += added.count();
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
  std::size_t spawned() const {
    return app.world().resource<UiWrites>()->spawned;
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

// --- The chat and the HUD's input ---
namespace {

client::ChatLog hundred_lines() {
  client::ChatLog log;
  for (int i = 0; i < 100; ++i)
    log.entries.push_back(
        shared::ChatEntry{"Somebody", "a chat line of ordinary length, number " + std::to_string(i), i});
  return log;
}

void BM_ChatLinesRebuild100(benchmark::State& state) {
  const client::ChatLog log = hundred_lines();
  rebuild_loop(state, [&](engine::Deferred& commands, engine::Entity content) {
    client::spawn_chat_lines(commands, content, log);
  });
}
BENCHMARK(BM_ChatLinesRebuild100)->Unit(benchmark::kMicrosecond);

// Adds up the time spent inside the named systems' runs, from the spans the app opens around each.
class SystemTimer final : public engine::log::Layer {
 public:
  explicit SystemTimer(std::vector<std::string> names) : names_(std::move(names)) {}

  void on_new_span(const engine::log::SpanRecord& span) override {
    if (span.name != "system" || span.fields.empty()) return;
    const auto* name = std::get_if<std::string_view>(&span.fields[0].value);
    if (!name) return;
    for (const std::string& wanted : names_) {
      if (*name == wanted) {
        const std::lock_guard lock(mutex_);
        timed_.emplace(span.id, std::chrono::steady_clock::time_point{});
        return;
      }
    }
  }
  void on_enter(engine::log::SpanId id) override {
    const std::lock_guard lock(mutex_);
    if (const auto found = timed_.find(id); found != timed_.end())
      found->second = std::chrono::steady_clock::now();
  }
  void on_exit(engine::log::SpanId id) override {
    const auto now = std::chrono::steady_clock::now();
    const std::lock_guard lock(mutex_);
    if (const auto found = timed_.find(id); found != timed_.end()) total_ += now - found->second;
  }
  void on_close(engine::log::SpanId id) override {
    const std::lock_guard lock(mutex_);
    timed_.erase(id);
  }
  std::chrono::nanoseconds total() {
    const std::lock_guard lock(mutex_);
    return total_;
  }

 private:
  std::vector<std::string> names_;
  std::mutex mutex_;
  std::unordered_map<engine::log::SpanId, std::chrono::steady_clock::time_point> timed_;
  std::chrono::nanoseconds total_{0};
};

// A frame with the chat open over 100 lines and nothing typed: no node spawned, no look written, and what
// the HUD's input systems cost together (counter input_us, per frame).
void BM_HudChatOpenIdleFrame(benchmark::State& state) {
  HudGame& g = game();
  if (!g.ready) {
    state.SkipWithError("the client did not reach Game");
    return;
  }
  engine::World& world = g.app.world();
  *world.resource_mut<client::ChatLog>() = hundred_lines();
  world.resource_mut<client::HudFlags>()->chat_input = true;
  for (int frame = 0; frame < 5; ++frame)
    g.app.update();
  auto timer = std::make_shared<SystemTimer>(std::vector<std::string>{
      "client::hud_input_system", "client::chat_input_system", "client::chat_scroll_system",
      "client::chat_scrollbar_system", "client::game_field_capture"});
  engine::log::add_layer(timer);
  const std::size_t writes = g.writes();
  const std::size_t spawned = g.spawned();
  for (auto _ : state)
    g.app.update();
  engine::log::clear_layers();
  state.counters["ui_writes"] =
      benchmark::Counter(static_cast<double>(g.writes() - writes), benchmark::Counter::kAvgIterations);
  state.counters["spawned"] =
      benchmark::Counter(static_cast<double>(g.spawned() - spawned), benchmark::Counter::kAvgIterations);
  state.counters["input_us"] = benchmark::Counter(
      std::chrono::duration<double, std::micro>(timer->total()).count(), benchmark::Counter::kAvgIterations);
  world.resource_mut<client::HudFlags>()->chat_input = false;
  world.resource_mut<client::ChatLog>()->entries.clear();
  g.app.update();
}
BENCHMARK(BM_HudChatOpenIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
