#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <numbers>
#include <optional>

#include "engine/assets/handle.hpp"
#include "engine/assets/store.hpp"
#include "engine/image/image.hpp"
#include "engine/transform/transform.hpp"
#include "engine/window/window.hpp"

namespace engine {

// The part of the target a camera draws into, in physical pixels from the target's top-left corner.
struct Viewport {
  glm::uvec2 physical_position{0, 0};
  glm::uvec2 physical_size{0, 0};

  friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The aspect ratio follows the camera's viewport each frame; the one stored is used where no viewport
// size is known.
struct PerspectiveProjection {
  float fov = std::numbers::pi_v<float> / 4.0f;  // vertical, radians
  float aspect_ratio = 1.0f;
  float near = 0.1f;
  float far = 1000.0f;

  friend bool operator==(const PerspectiveProjection&, const PerspectiveProjection&) = default;
};

// How a camera starts its frame: with the renderer's default colour (`ClearColor`), a colour of its own
// (sRGB components), or over what is already there.
struct CameraClear {
  enum class Mode : uint8_t { Default, Color, Keep };
  Mode mode = Mode::Default;
  glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};

  static CameraClear with_color(glm::vec4 srgb) { return {Mode::Color, srgb}; }
  static CameraClear keep() { return {Mode::Keep, {}}; }
  friend bool operator==(const CameraClear&, const CameraClear&) = default;
};

// The default clear colour (a resource, sRGB).
struct ClearColor {
  glm::vec4 color{0.17f, 0.17f, 0.17f, 1.0f};
};

// A 3-D camera: looks along its entity's -Z with +Y up. Cameras draw in order of `order` (cameras that
// render into images before those of the window); a camera with an image target draws into that image,
// which the UI can show like any other image.
struct Camera3d {
  int32_t order = 0;
  bool is_active = true;
  CameraClear clear;
  std::optional<Viewport> viewport;
  PerspectiveProjection projection;
  // None: the primary window.
  std::optional<Handle<Image>> target_image;

  friend bool operator==(const Camera3d&, const Camera3d&) = default;
};

struct Ray3d {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit length
};

// Right-handed perspective with depth mapped to -1..1, as OpenGL clips.
glm::mat4 projection_matrix(const PerspectiveProjection& projection, float aspect_ratio);
glm::mat4 view_matrix(const WorldTransform& camera);

// A world point to viewport coordinates (logical pixels from the viewport's top-left corner; y down).
// None when the point is behind the camera, outside the depth range, or not a finite number.
std::optional<glm::vec2> world_to_viewport(const Camera3d& camera, const WorldTransform& camera_transform,
                                           glm::vec2 viewport_size, glm::vec3 world_point);
// The ray from the camera through a viewport point (logical pixels); none for an empty viewport or a
// camera transform that cannot be inverted.
std::optional<Ray3d> viewport_to_world(const Camera3d& camera, const WorldTransform& camera_transform,
                                       glm::vec2 viewport_size, glm::vec2 viewport_point);

// The size in logical pixels of what a camera draws: its viewport, else its target (the window at the
// window's scale factor, an image at scale 1). None while a target image is missing.
std::optional<glm::vec2> logical_viewport_size(const Camera3d& camera, const Window& window,
                                               const AssetStore<Image>* images);

}  // namespace engine
