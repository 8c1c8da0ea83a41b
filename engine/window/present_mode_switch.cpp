/*
 * Turns a present mode into an ordered list of swap intervals and tries each through the caller's
 * function until one is accepted.
 */
#include "engine/window/present_mode_switch.hpp"

#include "engine/log/event.hpp"

namespace engine {

std::vector<int> swap_intervals_for(PresentMode mode) {
  switch (mode) {
    case PresentMode::AutoVsync:
      return {-1, 1};
    case PresentMode::Fifo:
      return {1};
    case PresentMode::AutoNoVsync:
    case PresentMode::Immediate:
    case PresentMode::Mailbox:
      return {0};
  }
  // A mode not listed above falls back to plain vsync.
  return {1};
}

std::optional<int> PresentModeSwitch::apply(PresentMode mode, const std::function<bool(int)>& set_interval) {
  for (const int interval : swap_intervals_for(mode)) {
    // AutoVsync tries -1 first; if that is refused, 1 is tried next.
    if (set_interval(interval)) return interval;
  }
  if (warnings_logged_ == 0) {
    ++warnings_logged_;
    log::warn("engine::window", "the platform cannot switch vertical sync; presenting as it chooses");
  }
  return std::nullopt;
}

}  // namespace engine
