/*
 * Measures each frame as the gap between successive calls, keeping only the last reading as state.
 */
#include "engine/time/clock.hpp"

namespace engine {

std::chrono::nanoseconds SteadyClock::frame_delta() {
  const auto now = std::chrono::steady_clock::now();
  const auto delta = last_ ? now - *last_ : std::chrono::steady_clock::duration::zero();
  last_ = now;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(delta);
}

}  // namespace engine
