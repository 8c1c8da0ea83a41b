#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

// Light colours are sRGB components, as the game writes them; the renderer linearises them.

// Sunlight along its entity's -Z, in lux. Only the first directional light with shadows on casts
// them (one cascade). The depth bias is in world units; the normal bias in shadow-map texels.
struct DirectionalLight {
  glm::vec4 color{1.0f};
  float illuminance = 10000.0f;
  bool shadows_enabled = false;
  float shadow_depth_bias = 0.02f;
  float shadow_normal_bias = 1.8f;
};

// The one shadow cascade of a directional light: it covers the camera's view from `minimum_distance`
// to `maximum_distance`. The overlap matters only with several cascades and is kept for the record.
struct CascadeShadowConfig {
  float minimum_distance = 0.1f;
  float maximum_distance = 150.0f;
  float overlap_proportion = 0.2f;
};

// A light bulb, in lumens, fading to nothing at `range`. Point lights cast no shadows.
struct PointLight {
  glm::vec4 color{1.0f};
  float intensity = 1000000.0f;
  float range = 20.0f;
  float radius = 0.0f;
  bool shadows_enabled = false;
  float shadow_depth_bias = 0.08f;
  float shadow_normal_bias = 0.6f;
};

// Light that comes from everywhere (a resource): colour times brightness, in the same exposure as the
// other lights.
struct AmbientLight {
  glm::vec4 color{1.0f};
  float brightness = 80.0f;
};

// Markers: a mesh that casts no shadow, and one that shows none falling on it.
struct NotShadowCaster {};
struct NotShadowReceiver {};

// Calibrated on a 5,500 lux sun with 70 of ambient light (daylight) and on a stage lit only by a
// 400,000 lm bulb ten units away.
inline constexpr float CAMERA_EXPOSURE = 1.0f / 400.0f;

}  // namespace engine
