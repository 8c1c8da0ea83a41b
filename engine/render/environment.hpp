#pragma once

#include <glm/ext/quaternion_float.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/image/image.hpp"

namespace engine {

// On a camera: surfaces fade linearly into `color` (sRGB) from `start` to `end` units from the eye.
struct DistanceFog {
  glm::vec4 color{0.25f, 0.25f, 0.25f, 1.0f};
  float start = 0.0f;
  float end = 100.0f;
};

// On a camera: a cube-map image (six layers with a cube view) drawn behind everything, scaled by
// `brightness` in the lights' exposure. It lights nothing.
struct Skybox {
  Handle<Image> image;
  float brightness = 1000.0f;
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace engine
