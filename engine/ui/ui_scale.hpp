#pragma once

#include <glm/vec2.hpp>

#include <cmath>

namespace engine {

// Enlarges every UI length (a resource): one UI pixel is `scale` logical window pixels.
struct UiScale {
  float scale = 1.0f;
};

// The layout's scale, physical pixels per UI pixel: `UiScale` (a value that is not a positive number
// counts as 1) times the window's scale factor.
inline float ui_layout_scale(float ui_scale, float window_scale_factor) {
  return (std::isfinite(ui_scale) && ui_scale > 0.0f ? ui_scale : 1.0f) * window_scale_factor;
}

// Wheel steps, scroll offsets and ranges measured in UI pixels, so that they feel the same at any
// scale; `LayoutBox` and `ScrollPosition` hold physical ones.
inline float ui_from_physical(float physical, float layout_scale) {
  return physical / layout_scale;
}
inline float physical_from_ui(float ui, float layout_scale) {
  return ui * layout_scale;
}
inline glm::vec2 ui_from_physical(glm::vec2 physical, float layout_scale) {
  return physical / layout_scale;
}
inline glm::vec2 physical_from_ui(glm::vec2 ui, float layout_scale) {
  return ui * layout_scale;
}

}  // namespace engine
