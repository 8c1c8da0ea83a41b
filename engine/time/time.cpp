/*
 * Moves frame time forward, summing exact nanoseconds first and then deriving both float values
 * from the updated durations.
 */
#include "engine/time/time.hpp"

namespace engine {

void advance(Time& time, std::chrono::nanoseconds delta) {
  using Seconds = std::chrono::duration<double>;
  time.delta = delta;
  time.elapsed += delta;
  time.delta_seconds = static_cast<float>(std::chrono::duration_cast<Seconds>(time.delta).count());
  time.elapsed_seconds = static_cast<float>(std::chrono::duration_cast<Seconds>(time.elapsed).count());
}

}  // namespace engine
