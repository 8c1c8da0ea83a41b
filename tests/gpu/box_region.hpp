#pragma once
// Where a laid-out UI node lands in a screenshot, and a UI colour as the picture stores it.

#include <cmath>

#include <glm/vec4.hpp>

#include "engine/ui/layout_box.hpp"
#include "tests/gpu/shot.hpp"

namespace gpu_test {

struct Region {
  int x0, y0, x1, y1;
  int area() const { return (x1 - x0) * (y1 - y0); }
};

// The whole pixels inside `box`, `inset` pixels in from each edge, so that antialiased edges are not read.
inline Region region_of(const engine::LayoutBox& box, int inset) {
  return {static_cast<int>(std::ceil(box.position.x)) + inset,
          static_cast<int>(std::ceil(box.position.y)) + inset,
          static_cast<int>(std::floor(box.position.x + box.size.x)) - inset,
          static_cast<int>(std::floor(box.position.y + box.size.y)) - inset};
}

inline Rgb to_rgb(glm::vec4 srgb) {
  return {static_cast<int>(std::lround(srgb.r * 255.0f)), static_cast<int>(std::lround(srgb.g * 255.0f)),
          static_cast<int>(std::lround(srgb.b * 255.0f))};
}

}  // namespace gpu_test
