// Frame time of the island as a player sees it: the real client on its window at 1280 x 720, in Game with
// every world asset loaded, the game camera low behind the campfire looking across the island. Needs a
// display (run under xvfb-run on machines without one). Each render pass's CPU time is reported beside the
// frame time, so that a slow frame says where its time went.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <string_view>

#include "engine/diag/diagnostics_store.hpp"
#include "engine/window/window.hpp"
#include "tests/gpu/world_view.hpp"

namespace {

constexpr uint32_t WIDTH = 1280;
constexpr uint32_t HEIGHT = 720;

// CPU time of each render pass ("shadow", "view_0", ...) over the timed frames, from the renderer's own
// timers. (Its GPU timer queries mean little on a software GPU.)
struct PassTimes {
  std::map<std::string, double> total_microseconds;
  int frames = 0;

  void add(const engine::World& world) {
    const auto* diagnostics = world.resource<engine::DiagnosticsStore>();
    if (!diagnostics) return;
    for (const auto& [path, diagnostic] : diagnostics->all()) {
      constexpr std::string_view prefix = "render/", suffix = "/elapsed_cpu";
      if (!path.starts_with(prefix) || !path.ends_with(suffix)) continue;
      const std::string pass = path.substr(prefix.size(), path.size() - prefix.size() - suffix.size());
      total_microseconds[pass] += diagnostic.latest().value_or(0.0);
    }
    ++frames;
  }
  void report(benchmark::State& state) const {
    if (frames == 0) return;
    for (const auto& [pass, total] : total_microseconds)
      state.counters[pass + "_ms"] = total / frames / 1000.0;
  }
};

// Frames from one pose of the game camera.
void view_frames(benchmark::State& state, engine::App& app, bool ready, glm::vec3 eye, glm::vec3 focus) {
  if (!ready) {
    state.SkipWithError("the island did not load, or the window is not 1280 x 720");
    return;
  }
  gpu_test::place_game_camera(app.world(), eye, focus);
  app.update();
  PassTimes passes;
  for (auto _ : state) {
    app.update();
    passes.add(app.world());
  }
  passes.report(state);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // One client for the whole run, so that its assets load once; it closes its window before main returns.
  engine::App app;
  gpu_test::build_world_view(app, WIDTH, HEIGHT, TOVRANE_ASSET_DIR);
  const bool loaded = gpu_test::run_until_ready(app, std::chrono::seconds(120));
  const auto& size = app.world().resource<engine::Window>()->resolution;
  const bool ready = loaded && size.physical_width == WIDTH && size.physical_height == HEIGHT;
  struct Pose {
    const char* name;
    glm::vec3 eye;
    glm::vec3 focus;
  };
  // The low view across the whole island is the heavy one; the start-up pose looks down as steeply as
  // the follow camera does, for comparison.
  const Pose poses[] = {
      {"BM_CampfireViewFrame1280x720", gpu_test::CAMPFIRE_VIEW_EYE, gpu_test::CAMPFIRE_VIEW_FOCUS},
      {"BM_StartViewFrame1280x720", client::CAMERA_START, client::CAMERA_START_FOCUS},
  };
  for (const Pose& pose : poses) {
    benchmark::RegisterBenchmark(pose.name,
                                 [&app, ready, pose](benchmark::State& state) {
                                   view_frames(state, app, ready, pose.eye, pose.focus);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A view that cannot be measured fails the run, so that its brief test run notices.
  return ready ? 0 : 1;
}
