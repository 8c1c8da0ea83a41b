/*
 * Checks window scaling, scripted input and the clipboard without opening a real window. The
 * cursor is stored in physical pixels and read back in logical ones, so a change of scale alters
 * the answer without any new input. In the headless tests an InputScript holds input split into
 * frames, and app.update() plays the next frame into the Window resource and the event streams.
 * The reader systems hand their findings to the tests through namespace-level variables, which are
 * reset before the app is built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/input/events.hpp"
#include "engine/window/clipboard.hpp"
#include "engine/window/headless_window_plugin.hpp"
#include "engine/window/input_script.hpp"
#include "engine/window/system_clipboard.hpp"
#include "engine/window/window.hpp"

namespace engine {
namespace {

TEST(WindowResolution, LogicalIsPhysicalOverScaleFactorWithOverride) {
  struct Case {
    float reported;
    std::optional<float> override_factor;
    float expected_scale;
  };
  const std::vector<Case> cases = {
      {1.0f, std::nullopt, 1.0f},
      {2.0f, std::nullopt, 2.0f},
      {2.0f, 1.0f, 1.0f},
      {1.0f, 1.5f, 1.5f},
      {2.0f, 0.0f, 2.0f},                                     // a zero override never takes effect
      {2.0f, std::numeric_limits<float>::quiet_NaN(), 2.0f},  // nor does NaN
      {0.0f, std::nullopt, 1.0f},
  };
  // A usable override beats the reported factor, and a reported factor of zero falls back to 1.
  // With an override of 1.5 over a reported 1, 1920 physical pixels read as 1280 logical ones and
  // 1080 as 720.
  for (const auto& c : cases) {
    WindowResolution resolution;
    resolution.physical_width = 1920;
    resolution.physical_height = 1080;
    resolution.scale_factor = c.reported;
    resolution.scale_factor_override = c.override_factor;
    EXPECT_FLOAT_EQ(resolution.scale(), c.expected_scale);
    EXPECT_FLOAT_EQ(resolution.width(), 1920.0f / c.expected_scale);
    EXPECT_FLOAT_EQ(resolution.height(), 1080.0f / c.expected_scale);
  }

  auto resolution = WindowResolution::logical(1920, 1080);
  EXPECT_EQ(resolution.physical_width, 1920u);
  resolution.scale_factor_override = 1.5f;
  // A logical size is turned into physical pixels with the scale in force at the call, so the
  // override has to be set first: 800 x 1.5 = 1200 and 600 x 1.5 = 900.
  resolution.set_logical(800, 600);
  EXPECT_EQ(resolution.physical_width, 1200u);
  EXPECT_EQ(resolution.physical_height, 900u);
  EXPECT_FLOAT_EQ(resolution.width(), 800.0f);
}

TEST(Window, CursorIsAbsentOutsideAndLogicalInside) {
  App app;
  Window primary;
  primary.resolution.scale_factor = 2.0f;
  app.add_plugin(HeadlessWindowPlugin{primary});
  auto& script = *app.world().resource_mut<InputScript>();
  // Returns a copy of the resource on each call, so every check sees the window as the latest
  // update or write left it.
  const auto window = [&] { return *app.world().resource<Window>(); };

  EXPECT_FALSE(window().cursor_position());
  // Three frames of input queued at once; each app.update() below consumes one of them.
  script.cursor_to({300, 200}).next_frame().cursor_leave().next_frame().cursor_to({10, 20});
  app.update();
  ASSERT_TRUE(window().physical_cursor_position);
  EXPECT_EQ(*window().physical_cursor_position, glm::vec2(300, 200));
  EXPECT_EQ(*window().cursor_position(), glm::vec2(150, 100));
  app.update();
  EXPECT_FALSE(window().physical_cursor_position);
  EXPECT_FALSE(window().cursor_position());
  app.update();
  EXPECT_EQ(*window().cursor_position(), glm::vec2(5, 10));

  // Changed at run time: the override wins over the reported factor.
  app.world().resource_mut<Window>()->resolution.scale_factor_override = 1.0f;
  // The stored physical position is still (10, 20). Only the divisor went from 2 to 1, so the
  // logical position doubles from (5, 10).
  EXPECT_EQ(*window().cursor_position(), glm::vec2(10, 20));
  app.world().resource_mut<Window>()->set_cursor_position(glm::vec2(7, 8));
  EXPECT_EQ(*window().physical_cursor_position, glm::vec2(7, 8));
}

// The systems are plain functions with nowhere to keep results between frames, so they append
// here.
std::vector<WheelEvent> wheel_seen_a;
std::vector<WheelEvent> wheel_seen_b;
std::vector<MotionEvent> motion_seen;

void wheel_reader_a(Receive<WheelEvent> wheel) {
  for (const auto& event : wheel.read())
    wheel_seen_a.push_back(event);
}
void wheel_reader_b(Receive<WheelEvent> wheel, Receive<MotionEvent> motion) {
  for (const auto& event : wheel.read())
    wheel_seen_b.push_back(event);
  for (const auto& event : motion.read())
    motion_seen.push_back(event);
}

TEST(HeadlessWindow, ScriptPlaysOneFrameAtATimeIntoTheStreams) {
  wheel_seen_a.clear();
  wheel_seen_b.clear();
  motion_seen.clear();
  App app;
  app.add_plugin(HeadlessWindowPlugin{});
  app.add_systems(Update, system<wheel_reader_a>(), system<wheel_reader_b>());
  auto& script = *app.world().resource_mut<InputScript>();
  script.wheel(1.0f).wheel(-2.0f, WheelUnit::Pixel).next_frame().motion({3, -4});
  app.update();
  EXPECT_EQ(wheel_seen_a.size(), 2u);
  EXPECT_TRUE(motion_seen.empty());
  app.update();
  // The script has run out by this third frame. The exact comparisons below would show it if an
  // old event were played or read a second time.
  app.update();
  const std::vector<WheelEvent> wheel = {{WheelUnit::Line, 0, 1}, {WheelUnit::Pixel, 0, -2}};
  EXPECT_EQ(wheel_seen_a, wheel);
  // Both readers get the full list: one reading the stream does not use the events up for the
  // other.
  EXPECT_EQ(wheel_seen_b, wheel);
  EXPECT_EQ(motion_seen, (std::vector<MotionEvent>{MotionEvent{{3, -4}}}));
}

int window_changes = 0;
void watch_window(Resource<const Window> window) {
  if (window.is_changed()) ++window_changes;
}

TEST(HeadlessWindow, WindowIsMarkedChangedOnlyWhenTheCursorMoves) {
  window_changes = 0;
  App app;
  app.add_plugin(HeadlessWindowPlugin{});
  app.add_systems(Update, system<watch_window>());
  auto& script = *app.world().resource_mut<InputScript>();
  script.press(KeyCode::A).next_frame().wheel(1).next_frame().cursor_to({1, 1});
  app.update();  // the window is new in the first frame
  app.update();
  // The wheel in the second frame leaves the window untouched, so the count still comes from the
  // first frame alone.
  EXPECT_EQ(window_changes, 1);
  app.update();
  EXPECT_EQ(window_changes, 2);
}

TEST(Clipboard, FakeKeepsTextOrRefusesWithItsMessage) {
  App app;
  HeadlessWindowPlugin plugin;
  // Taken before the plugin is moved into the app, because the moved-from plugin can't be relied
  // on to still hold it. The handle shares the fake that the app writes to.
  const auto fake = plugin.clipboard;
  app.add_plugin(std::move(plugin));
  Clipboard& clipboard = *app.world().resource<SystemClipboard>()->handle;

  EXPECT_TRUE(clipboard.set_text("run = 6.25 tiles/sec").ok());
  EXPECT_EQ(fake->contents, "run = 6.25 tiles/sec");
  fake->refusal = "no clipboard";
  const auto error = clipboard.set_text("other");
  ASSERT_FALSE(error.ok());
  EXPECT_EQ(error.error(), "no clipboard");
  EXPECT_EQ(fake->contents, "run = 6.25 tiles/sec");
  // A refused copy neither replaces the earlier text nor counts as a copy.
  EXPECT_EQ(fake->copies, 1);
}

}  // namespace
}  // namespace engine
