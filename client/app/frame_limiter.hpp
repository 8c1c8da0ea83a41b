#pragma once
// Caps the frame rate: the last system of every frame sleeps until the frame has lasted its target time.

#include <chrono>
#include <cstdint>
#include <optional>

#include "client/app/options.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"

namespace client {

struct FrameClock {
  using Instant = std::chrono::steady_clock::time_point;
  Instant (*now)() = &std::chrono::steady_clock::now;
  void (*sleep)(std::chrono::nanoseconds) = nullptr;  // none: the thread's own sleep
};

struct FrameLimiterState {
  std::optional<FrameClock::Instant> last;  // the limiter's own last return, absent before its first run
  FrameClock clock;
};

// 1 / max(frame_limit, 1) seconds, rounded to the nearest nanosecond (ties to even).
std::chrono::nanoseconds frame_target(uint32_t frame_limit);

// One limiter step: sleeps for what is left of the target since the last step, then stamps the time.
void limit_frame(FrameLimiterState& state, uint32_t frame_limit);

void frame_limiter(engine::Resource<const Options> options, engine::SystemLocal<FrameLimiterState> state);

}  // namespace client
