/*
 * Converts between logical and physical pixels for the window's size and cursor. Only physical
 * values are stored, and every conversion uses the scale factor in force at the time of the call.
 */
#include "engine/window/window.hpp"

#include <cmath>
#include <limits>

namespace engine {

namespace {

bool usable_factor(float factor) {
  return std::isfinite(factor) && factor > 0.0f;
}

std::uint32_t to_pixels(float value) {
  if (!(value > 0.0f)) return 0;  // NaN included
  const float rounded = std::round(value);
  // The 32-bit maximum becomes 2^32 as a float, hence >=: casting a value that large would be
  // undefined.
  if (rounded >= static_cast<float>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(rounded);
}

}  // namespace

WindowResolution WindowResolution::logical(float width, float height) {
  WindowResolution resolution;
  resolution.set_logical(width, height);
  return resolution;
}

float WindowResolution::scale() const {
  // An override of 0 or NaN falls through to the reported factor, and an unusable reported factor
  // to 1.
  if (scale_factor_override && usable_factor(*scale_factor_override)) return *scale_factor_override;
  return usable_factor(scale_factor) ? scale_factor : 1.0f;
}

void WindowResolution::set_logical(float width, float height) {
  physical_width = to_pixels(width * scale());
  physical_height = to_pixels(height * scale());
}

std::optional<glm::vec2> Window::cursor_position() const {
  if (!physical_cursor_position) return std::nullopt;
  return *physical_cursor_position / resolution.scale();
}

void Window::set_cursor_position(std::optional<glm::vec2> logical) {
  if (!logical) {
    physical_cursor_position.reset();
    return;
  }
  physical_cursor_position = *logical * resolution.scale();
}

}  // namespace engine
