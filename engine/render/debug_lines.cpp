/*
 * Breaks shapes into line segments stored as vertex pairs, which pile up until clear is called.
 * Spheres are built from circles and circles from lines, so line is the one place that appends.
 */
#include "engine/render/debug_lines.hpp"

#include <cmath>
#include <numbers>

namespace engine {

void DebugLines::line(glm::vec3 from, glm::vec3 to, glm::vec4 color) {
  vertices_.push_back({from, color});
  vertices_.push_back({to, color});
}

void DebugLines::circle(glm::vec3 center, glm::vec3 axis_u, glm::vec3 axis_v, float radius, glm::vec4 color,
                        uint32_t segments) {
  // Fewer than three segments could not enclose an area.
  if (segments < 3) segments = 3;
  constexpr float tau = 2.0f * std::numbers::pi_v<float>;
  // Starts at angle 0, on axis_u. The axes are not normalised, so their lengths scale the radius.
  glm::vec3 previous = center + axis_u * radius;
  for (uint32_t i = 1; i <= segments; ++i) {
    const float angle = tau * static_cast<float>(i) / static_cast<float>(segments);
    const glm::vec3 next = center + (axis_u * std::cos(angle) + axis_v * std::sin(angle)) * radius;
    line(previous, next, color);
    previous = next;
  }
}

void DebugLines::sphere(glm::vec3 center, float radius, glm::vec4 color, uint32_t segments) {
  const glm::vec3 x{1, 0, 0};
  const glm::vec3 y{0, 1, 0};
  const glm::vec3 z{0, 0, 1};
  circle(center, y, z, radius, color, segments);
  circle(center, x, z, radius, color, segments);
  circle(center, x, y, radius, color, segments);
}

}  // namespace engine
