/*
 * Checks the history, average and smoothing of a single diagnostic, the store that keeps
 * diagnostics by path, and the frame time plugin that feeds the store from the app's clock.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/diag/diagnostic.hpp"
#include "engine/diag/diagnostics_plugin.hpp"
#include "engine/diag/diagnostics_store.hpp"
#include "engine/diag/frame_time.hpp"

namespace engine {
namespace {

TEST(Diagnostic, KeepsTheLast120AndAveragesThem) {
  Diagnostic diagnostic("fps");
  EXPECT_FALSE(diagnostic.average());
  EXPECT_FALSE(diagnostic.smoothed());
  for (int i = 1; i <= 200; ++i)
    diagnostic.add(i);
  EXPECT_EQ(diagnostic.history().size(), 120u);
  // Of 1 to 200 the last 120 remain, 81 to 200, with a mean of 140.5.
  EXPECT_EQ(diagnostic.history().front(), 81.0);
  EXPECT_EQ(*diagnostic.latest(), 200.0);
  EXPECT_DOUBLE_EQ(*diagnostic.average(), (81.0 + 200.0) / 2.0);
}

TEST(Diagnostic, SmoothsByTwoOver121) {
  Diagnostic diagnostic("frame_time");
  diagnostic.add(10.0);
  EXPECT_DOUBLE_EQ(*diagnostic.smoothed(), 10.0);
  diagnostic.add(131.0);
  // The first measurement is taken as it is; after that the value moves 2/121 of the way to each
  // new one. From 10 towards 131 that is 121 * 2/121 = 2, giving 12.
  EXPECT_DOUBLE_EQ(*diagnostic.smoothed(), 10.0 + 121.0 * 2.0 / 121.0);

  // A step from 0 to 1 approaches 1 as 1 - (1 - a)^n.
  Diagnostic step("step");
  // The leading zero sets the starting value; had 1 come first, the smoothed value would be 1
  // throughout.
  step.add(0.0);
  for (int i = 0; i < 120; ++i)
    step.add(1.0);
  EXPECT_NEAR(*step.smoothed(), 1.0 - std::pow(1.0 - 2.0 / 121.0, 120), 1e-12);
}

TEST(FrameTime, FpsAndMillisecondsPerFrameFromTheDelta) {
  App app;
  app.use_manual_clock(std::chrono::milliseconds(20));
  app.add_plugin(FrameTimeDiagnosticsPlugin{});
  // More frames than the history holds, so the size check below also meets the limit. A step of 20
  // ms gives 50 frames per second.
  for (int i = 0; i < 130; ++i)
    app.update();
  const auto& store = *app.world().resource<DiagnosticsStore>();
  const Diagnostic* fps = store.get(FPS_DIAGNOSTIC);
  const Diagnostic* frame_time = store.get(FRAME_TIME_DIAGNOSTIC);
  ASSERT_TRUE(fps && frame_time);
  EXPECT_EQ(fps->history().size(), 120u);
  EXPECT_NEAR(*fps->average(), 50.0, 1e-6);
  EXPECT_NEAR(*fps->smoothed(), 50.0, 1e-6);
  EXPECT_NEAR(*frame_time->average(), 20.0, 1e-6);
}

TEST(FrameTime, AFrameWithoutElapsedTimeMeasuresNothing) {
  DiagnosticsStore store;
  add_frame_time_diagnostics(store);
  // Zero and NaN are skipped before they can enter the history. The argument is in seconds: 0.25
  // gives 4 fps and 250 ms.
  record_frame_time(store, 0.0);
  record_frame_time(store, std::nan(""));
  EXPECT_TRUE(store.get(FPS_DIAGNOSTIC)->history().empty());
  record_frame_time(store, 0.25);
  EXPECT_DOUBLE_EQ(*store.get(FPS_DIAGNOSTIC)->latest(), 4.0);
  EXPECT_DOUBLE_EQ(*store.get(FRAME_TIME_DIAGNOSTIC)->latest(), 250.0);
}

TEST(DiagnosticsStore, FurtherMeasurementsRegisterByPath) {
  DiagnosticsStore store;
  // With room for 4, recording 0 to 5 leaves 2, 3, 4 and 5, whose mean is 3.5.
  store.add(Diagnostic("render/shadow/elapsed_cpu", 4));
  for (int i = 0; i < 6; ++i)
    store.record("render/shadow/elapsed_cpu", i);
  // Recording under an unknown path registers it with the default history length. Looking up an
  // unknown path with `get` does not, so the store still counts 2.
  store.record("render/main/elapsed_gpu", 7.0);
  EXPECT_EQ(store.get("render/shadow/elapsed_cpu")->history().size(), 4u);
  EXPECT_DOUBLE_EQ(*store.get("render/shadow/elapsed_cpu")->average(), 3.5);
  EXPECT_EQ(store.get("render/main/elapsed_gpu")->max_history(), Diagnostic::default_history);
  EXPECT_EQ(store.get("missing"), nullptr);
  EXPECT_EQ(store.all().size(), 2u);
}

}  // namespace
}  // namespace engine
