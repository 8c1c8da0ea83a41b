/*
 * Checks how the developer switches are read from text and how the timers and the timing layer
 * behave. The parsers are called directly, while the environment test sets variables for one scope
 * and adds the plugin to an app, so values travel all the way into the resources. The quit test
 * needs a child process, because its success ends the process. The timing test works on totals
 * that outlive the layer, so it has to empty them before it starts.
 */
#include "client/dev/dev.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "client/dev/dev_timing.hpp"
#include "client/world/rig_debug.hpp"
#include "engine/app/app.hpp"
#include "engine/log/layer.hpp"

namespace client {
namespace {

// An account is required, a password may be empty and blanks are kept. In "ann:pw:Bo:the:Third"
// everything after the second colon is the character name.
TEST(DevSwitches, AutoLoginValueSplitsAtTheFirstTwoColons) {
  struct Case {
    std::string value;
    bool on;
    std::string account, password, character;
  };
  const Case cases[] = {
      {"nocolon", false, "", "", ""},
      {":pw:char", false, "", "", ""},
      {"ann:pw", true, "ann", "pw", ""},
      {"ann:", true, "ann", "", ""},
      {"ann:pw:Bo:the:Third", true, "ann", "pw", "Bo:the:Third"},
      {" ann : pw : Bo ", true, " ann ", " pw ", " Bo "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto parsed = parse_autologin(c.value);
    ASSERT_EQ(parsed.has_value(), c.on);
    if (!parsed) continue;
    EXPECT_EQ(parsed->account, c.account);
    EXPECT_EQ(parsed->password.text, c.password);
    EXPECT_EQ(parsed->character, c.character);
  }
}

// A colour is made from the numbers that can be read: "0.1, x, 0.2 ,0.3" gives three once x is
// dropped. Blanks around keys and values fall away, and of two entries for one key the later wins.
TEST(DevSwitches, AutoLookReadsItsPairsAndSkipsTheRest) {
  const shared::CharLook look = parse_autolook(
      " body = f ;Hair=x; hair= long ;nonsense; skin=0.5, 0.25;hair_color = 0.1, x, 0.2 ,0.3;"
      "beard=;brows=thin;brows=thick");
  EXPECT_EQ(look.body, "f");
  EXPECT_EQ(look.hair, "long");
  EXPECT_EQ(look.beard, "");
  EXPECT_EQ(look.brows, "thick");
  EXPECT_EQ(look.skin, (shared::Colour{1.0f, 1.0f, 1.0f})) << "two numbers are not a colour";
  EXPECT_EQ(look.hair_color, (shared::Colour{0.1f, 0.2f, 0.3f}));
}

TEST(DevSwitches, SecondsReadOnlyAsAWholeDecimalNumber) {
  EXPECT_EQ(parse_decimal("1.5"), 1.5f);
  EXPECT_EQ(parse_decimal("+2"), 2.0f);
  EXPECT_EQ(parse_decimal("1e1"), 10.0f);
  EXPECT_FALSE(parse_decimal(" 1").has_value());
  EXPECT_FALSE(parse_decimal("1 ").has_value());
  EXPECT_FALSE(parse_decimal("").has_value());
  EXPECT_FALSE(parse_decimal("abc").has_value());
  EXPECT_FALSE(parse_decimal("+-1").has_value());
}

// Sets a variable for one scope and puts back what was there.
class EnvValue {
 public:
  // The old value is copied because setenv() may invalidate what getenv() returned. The name is
  // kept as a bare pointer and must outlive the object, as a literal does.
  EnvValue(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~EnvValue() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, possibly over a value set since.
  EnvValue(const EnvValue&) = delete;
  EnvValue& operator=(const EnvValue&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A timer or pose that is not a finite number counts as not set: "nan" must not quit or shoot at once.
TEST(DevSwitches, NonFiniteNumbersCountAsAbsent) {
  struct Case {
    const char* value;
    float expected;
  };
  // "1e999" is too large for a float and counts like the infinities; "2.5" shows that a finite
  // value does get through.
  const Case cases[] = {{"nan", 0.0f}, {"inf", 0.0f}, {"-inf", 0.0f}, {"1e999", 0.0f}, {"2.5", 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const EnvValue quit("TOVRANE_QUIT_AFTER", c.value);
    const EnvValue shot("TOVRANE_SCREENSHOT", c.value);
    const EnvValue rig("TOVRANE_RIGDBG", "1");
    const EnvValue pose("TOVRANE_POSE_T", c.value);
    engine::App app;
    // No frame is run: the resources exist once the plugin is added, so the variables must be set
    // before this.
    app.add_plugin(DevPlugin{});
    EXPECT_EQ(app.world().resource<QuitAfter>()->seconds, c.expected);
    EXPECT_EQ(app.world().resource<ShotAfter>()->seconds, c.expected);
    EXPECT_EQ(rig_debug_from_env().pose_t, c.expected);
  }
}

// With 0.5 and steps of 0.25, the total is short at 0.25 and fires at 0.5. A time of zero or less
// means off, however long the frame.
TEST(DevTimers, FireOnceInTheFrameWhoseTotalReachesTheirTime) {
  TimerState off;
  EXPECT_FALSE(timer_due(0.0f, off, 10.0f));
  EXPECT_FALSE(timer_due(-1.0f, off, 10.0f));
  TimerState half;
  EXPECT_FALSE(timer_due(0.5f, half, 0.25f));
  EXPECT_TRUE(timer_due(0.5f, half, 0.25f));
  EXPECT_FALSE(timer_due(0.5f, half, 0.25f)) << "once per run";
}

// The quit timer ends the process only once no screenshot is still being written.
TEST(DevTimers, QuitWaitsForScreenshotsBeingWritten) {
  // At 100 ms a frame, 0.2 s is passed well within the ten frames, so only the pending count keeps
  // the process alive to print its line. With the count at 0 the next frame must exit with 0;
  // reaching _Exit(3) fails the test.
  EXPECT_EXIT(
      {
        engine::App app;
        app.use_manual_clock(std::chrono::milliseconds(100));
        app.insert_resource(client::QuitAfter{0.2f});
        engine::ScreenshotsInFlight screenshots;
        screenshots.count->store(1);
        app.insert_resource(screenshots);
        app.add_systems(engine::Last, engine::system<&client::quit_after_system>());
        for (int frame = 0; frame < 10; ++frame)
          app.update();
        std::fputs("still running with a screenshot pending\n", stderr);
        screenshots.count->store(0);
        app.update();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "still running with a screenshot pending");
}

TEST(DevTiming, SystemSpansAddUpByNameAndOthersAreIgnored) {
  // Drops totals left by earlier tests in the same process.
  take_system_times();
  auto layer = make_sys_time_layer();
  const engine::log::Field named[] = {{"name", "client::net::net_poll_system"}};
  const engine::log::Field unnamed[] = {{"other", "x"}};
  layer->on_new_span({1, engine::log::Level::Info, "system", named, nullptr});
  layer->on_new_span({2, engine::log::Level::Info, "system_commands", named, nullptr});
  layer->on_new_span({3, engine::log::Level::Info, "frame", named, nullptr});
  layer->on_new_span({4, engine::log::Level::Info, "system", unnamed, nullptr});
  for (const engine::log::SpanId id : {1, 2, 3, 4}) {
    layer->on_enter(id);
    layer->on_exit(id);
  }
  layer->on_exit(1);  // an exit without an entry adds nothing
  for (const engine::log::SpanId id : {1, 2, 3, 4})
    layer->on_close(id);
  const auto times = take_system_times();
  ASSERT_EQ(times.size(), 1u);
  // Spans 1 and 2 add up under one name, once each; the frame span and the one without a name
  // field do not count.
  EXPECT_EQ(times.at("client::net::net_poll_system").count, 2u);
  EXPECT_TRUE(take_system_times().empty());
}

}  // namespace
}  // namespace client
