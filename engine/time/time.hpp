#pragma once

#include <chrono>

namespace engine {

// Frame time, advanced by the app at the start of every frame. The seconds are derived from the exact
// durations each time, so they do not drift over a long run.
struct Time {
  std::chrono::nanoseconds delta{0};
  std::chrono::nanoseconds elapsed{0};
  float delta_seconds = 0.0f;
  float elapsed_seconds = 0.0f;
};

void advance(Time& time, std::chrono::nanoseconds delta);

}  // namespace engine
