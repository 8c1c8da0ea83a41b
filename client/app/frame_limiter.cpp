#include "client/app/frame_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <thread>

namespace client {
namespace {
__extension__ typedef unsigned __int128 Wide;  // holds a 53-bit mantissa times 1e9
}  // namespace

std::chrono::nanoseconds frame_target(uint32_t frame_limit) {
  const double seconds = 1.0 / static_cast<double>(std::max<uint32_t>(frame_limit, 1));
  // Exact conversion: seconds = mantissa * 2^-shift, so nanoseconds = mantissa * 1e9 / 2^shift, rounded
  // half to even. Multiplying the double by 1e9 first would round twice.
  int exponent = 0;
  const double fraction = std::frexp(seconds, &exponent);
  const auto mantissa = static_cast<Wide>(std::ldexp(fraction, 53));
  const int shift = 53 - exponent;  // seconds <= 1, so shift >= 52
  const Wide scaled = mantissa * 1'000'000'000u;
  Wide whole = scaled >> shift;
  const Wide rest = scaled - (whole << shift);
  const Wide half = static_cast<Wide>(1) << (shift - 1);
  if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  return std::chrono::nanoseconds(static_cast<int64_t>(whole));
}

void limit_frame(FrameLimiterState& state, uint32_t frame_limit) {
  if (state.last) {
    const auto target = frame_target(frame_limit);
    const auto elapsed = state.clock.now() - *state.last;
    if (elapsed < target) {
      const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(target - elapsed);
      if (state.clock.sleep != nullptr) {
        state.clock.sleep(rest);
      } else {
        std::this_thread::sleep_for(rest);
      }
    }
  }
  // Stamped after the sleep, so the target bounds the whole frame, the limiter included.
  state.last = state.clock.now();
}

void frame_limiter(engine::Resource<const Options> options, engine::SystemLocal<FrameLimiterState> state) {
  limit_frame(*state, options->frame_limit);
}

}  // namespace client
