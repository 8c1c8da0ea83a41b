/*
 * A set time wins; otherwise the system clock's time since the epoch is returned in seconds,
 * fractions included.
 */
#include "tools/testserver/clock.hpp"

#include <chrono>

namespace testserver {

double GameClock::now() const {
  if (fixed_) return *fixed_;
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace testserver
