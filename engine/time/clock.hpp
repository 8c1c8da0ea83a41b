#pragma once

#include <chrono>
#include <optional>

namespace engine {

// Where the app takes each frame's delta from.
class Clock {
 public:
  virtual ~Clock() = default;
  // The time since the previous call; the first call gives zero.
  virtual std::chrono::nanoseconds frame_delta() = 0;
};

// The monotonic system clock.
class SteadyClock final : public Clock {
 public:
  std::chrono::nanoseconds frame_delta() override;

 private:
  std::optional<std::chrono::steady_clock::time_point> last_;
};

// For tests and replays: every frame lasts `step` unless the next delta was set explicitly.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::chrono::nanoseconds step = std::chrono::nanoseconds{0}) : step_(step) {}

  void set_step(std::chrono::nanoseconds step) { step_ = step; }
  // The next frame (only) lasts `delta`.
  void set_next_delta(std::chrono::nanoseconds delta) { next_ = delta; }

  std::chrono::nanoseconds frame_delta() override {
    const auto delta = next_.value_or(step_);
    next_.reset();
    return delta;
  }

 private:
  std::chrono::nanoseconds step_;
  std::optional<std::chrono::nanoseconds> next_;
};

}  // namespace engine
