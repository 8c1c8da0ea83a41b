// The HUD in a headless game frame: what an idle frame costs with the whole tree standing, and how many
// looks of nodes a frame writes (counter ui_writes, per frame), idle and while a gather runs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <optional>

#include "client/app/app_state.hpp"
#include "client/app/assembly.hpp"
#include "client/app/state.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/query.hpp"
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
