#include "engine/scene/material.hpp"

#include <cmath>

namespace engine {

namespace {
// In double, so that a colour taken there and back keeps its value to well below a float step.
float linear_component(float c) {
  const double v = c;
  return static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}
float srgb_component(float c) {
  const double v = c;
  return static_cast<float>(v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055);
}
}  // namespace

glm::vec4 linear_from_srgb(glm::vec4 srgb) {
  return {linear_component(srgb.r), linear_component(srgb.g), linear_component(srgb.b), srgb.a};
}

glm::vec4 srgb_from_linear(glm::vec4 linear) {
  return {srgb_component(linear.r), srgb_component(linear.g), srgb_component(linear.b), linear.a};
}

}  // namespace engine
