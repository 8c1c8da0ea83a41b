#include "engine/scene/material.hpp"

#include <cmath>

namespace engine {

namespace {
float linear_component(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
}  // namespace

glm::vec4 linear_from_srgb(glm::vec4 srgb) {
  return {linear_component(srgb.r), linear_component(srgb.g), linear_component(srgb.b), srgb.a};
}

}  // namespace engine
