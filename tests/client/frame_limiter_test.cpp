#include "client/app/frame_limiter.hpp"

#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/schedule_label.hpp"

namespace client {
namespace {

using std::chrono::nanoseconds;

TEST(FrameTarget, IsOneOverTheLimitRoundedToTheNanosecond) {
  EXPECT_EQ(frame_target(0), nanoseconds(1'000'000'000));
  EXPECT_EQ(frame_target(1), nanoseconds(1'000'000'000));
  EXPECT_EQ(frame_target(240), nanoseconds(4'166'667));
  EXPECT_EQ(frame_target(1000), nanoseconds(1'000'000));
  EXPECT_EQ(frame_target(3), nanoseconds(333'333'333));
  EXPECT_EQ(frame_target(4'294'967'295u), nanoseconds(0));
}

// A clock that only moves when the test or the limiter's sleep moves it.
struct ManualClock {
  static inline FrameClock::Instant now{};
  static inline std::vector<nanoseconds> sleeps;
  static FrameClock::Instant read() { return now; }
  static void sleep(nanoseconds duration) {
    sleeps.push_back(duration);
    now += duration;
  }
};

TEST(FrameLimiter, SleepsOnlyForFramesShorterThanTheTarget) {
  ManualClock::now = FrameClock::Instant{} + std::chrono::seconds(5);
  ManualClock::sleeps.clear();
  FrameLimiterState state;
  state.clock = FrameClock{&ManualClock::read, &ManualClock::sleep};
  Options options;
  options.frame_limit = 1000;
  const auto step = [&] {
    frame_limiter(engine::Resource<const Options>(options, {}, {}), engine::SystemLocal(state));
  };

  step();  // the first run only stamps
  EXPECT_TRUE(ManualClock::sleeps.empty());
  EXPECT_EQ(state.last, ManualClock::now);

  ManualClock::now += std::chrono::microseconds(300);  // a short frame
  step();
  ASSERT_EQ(ManualClock::sleeps.size(), 1u);
  EXPECT_EQ(ManualClock::sleeps[0], std::chrono::microseconds(700));
  EXPECT_EQ(state.last, ManualClock::now);  // stamped after the sleep

  ManualClock::now += std::chrono::milliseconds(1);  // exactly the target: no sleep
  step();
  ManualClock::now += std::chrono::milliseconds(3);  // a long frame
  step();
  EXPECT_EQ(ManualClock::sleeps.size(), 1u);
  EXPECT_EQ(state.last, ManualClock::now);
}

TEST(FrameLimiter, AsTheLastSystemHoldsEachFrameToTheTarget) {
  engine::App app;
  Options options;
  options.frame_limit = 100;
  app.insert_resource(options);
  app.add_systems(engine::Last, engine::system<frame_limiter>());
  app.update();  // the first frame only stamps
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < 3; ++frame)
    app.update();
  // Three frames of at least 10 ms each from the first stamp; `start` was taken a little after it, so allow
  // one frame for that. Only the lower bound is certain.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace client
