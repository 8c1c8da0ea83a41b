#pragma once

#include <glm/vec4.hpp>

namespace engine {

// Colours are sRGB components with alpha.
struct BackgroundColor {
  glm::vec4 color{0.0f};
  friend bool operator==(const BackgroundColor&, const BackgroundColor&) = default;
};

struct BorderColor {
  glm::vec4 color{0.0f};
  friend bool operator==(const BorderColor&, const BorderColor&) = default;
};

// Corner radii in UI pixels; a radius larger than half the box is reduced to fit.
struct BorderRadius {
  float top_left = 0.0f;
  float top_right = 0.0f;
  float bottom_right = 0.0f;
  float bottom_left = 0.0f;

  static constexpr BorderRadius all(float r) { return {r, r, r, r}; }
  friend bool operator==(const BorderRadius&, const BorderRadius&) = default;
};

}  // namespace engine
