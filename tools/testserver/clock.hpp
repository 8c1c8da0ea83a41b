#pragma once
// The server's wall clock in UNIX seconds. It reads the system clock unless a time was set; a set clock then
// moves only with the world's ticks, so tests decide every food-buff end and chat time.

#include <optional>

namespace testserver {

class GameClock {
 public:
  double now() const;
  void set(double unix_seconds) { fixed_ = unix_seconds; }
  // Called by every tick; a clock that follows the system ignores it.
  void advance(double seconds) {
    if (fixed_) *fixed_ += seconds;
  }

 private:
  std::optional<double> fixed_;
};

}  // namespace testserver
