/*
 * Builds a camera's matrices and converts between world points and viewport points. Both
 * conversions combine projection and view using the aspect of the size passed in, not the stored
 * ratio, so they undo each other only when given the same size. logical_viewport_size yields that
 * size in logical pixels.
 */
#include "engine/render/camera.hpp"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include <cmath>

namespace engine {

glm::mat4 projection_matrix(const PerspectiveProjection& projection, float aspect_ratio) {
  // Zero, negative or non-finite ratios become 1, because the projection divides by the aspect.
  const float aspect = std::isfinite(aspect_ratio) && aspect_ratio > 0.0f ? aspect_ratio : 1.0f;
  return glm::perspectiveRH_NO(projection.fov, aspect, projection.near, projection.far);
}

glm::mat4 view_matrix(const WorldTransform& camera) {
  return glm::inverse(camera.matrix);
}

std::optional<glm::vec2> world_to_viewport(const Camera3d& camera, const WorldTransform& camera_transform,
                                           glm::vec2 viewport_size, glm::vec3 world_point) {
  // The negated test also rejects NaN, which a plain `<= 0` would let through.
  if (!(viewport_size.x > 0.0f) || !(viewport_size.y > 0.0f)) return std::nullopt;
  const glm::mat4 clip_from_world =
      projection_matrix(camera.projection, viewport_size.x / viewport_size.y) * view_matrix(camera_transform);
  const glm::vec4 clip = clip_from_world * glm::vec4(world_point, 1.0f);
  if (!(clip.w > 0.0f)) return std::nullopt;  // behind the eye, or NaN
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  if (!std::isfinite(ndc.x) || !std::isfinite(ndc.y) || ndc.z < -1.0f || ndc.z > 1.0f) return std::nullopt;
  // Flips y as it scales: in an 800x600 viewport, ndc (0.5, 0.5) gives (600, 150). Points beyond
  // the sides are still returned, with coordinates outside the viewport.
  return glm::vec2((ndc.x + 1.0f) * 0.5f * viewport_size.x, (1.0f - ndc.y) * 0.5f * viewport_size.y);
}

std::optional<Ray3d> viewport_to_world(const Camera3d& camera, const WorldTransform& camera_transform,
                                       glm::vec2 viewport_size, glm::vec2 viewport_point) {
  if (!(viewport_size.x > 0.0f) || !(viewport_size.y > 0.0f)) return std::nullopt;
  const glm::mat4 clip_from_world =
      projection_matrix(camera.projection, viewport_size.x / viewport_size.y) * view_matrix(camera_transform);
  // Checked before inverting, since the inverse divides by the determinant.
  if (!std::isfinite(glm::determinant(clip_from_world)) || glm::determinant(clip_from_world) == 0.0f) {
    return std::nullopt;
  }
  const glm::mat4 world_from_clip = glm::inverse(clip_from_world);
  const glm::vec2 ndc{viewport_point.x / viewport_size.x * 2.0f - 1.0f,
                      1.0f - viewport_point.y / viewport_size.y * 2.0f};
  // The same ndc point is taken back at both depth limits, so the ray starts on the near plane
  // rather than at the eye.
  const glm::vec4 near_point = world_from_clip * glm::vec4(ndc, -1.0f, 1.0f);
  const glm::vec4 far_point = world_from_clip * glm::vec4(ndc, 1.0f, 1.0f);
  if (near_point.w == 0.0f || far_point.w == 0.0f) return std::nullopt;
  const glm::vec3 origin = glm::vec3(near_point) / near_point.w;
  const glm::vec3 direction = glm::vec3(far_point) / far_point.w - origin;
  const float length = glm::length(direction);
  if (!std::isfinite(length) || length == 0.0f) return std::nullopt;
  return Ray3d{origin, direction / length};
}

std::optional<glm::vec2> logical_viewport_size(const Camera3d& camera, const Window& window,
                                               const AssetStore<Image>* images) {
  float scale = window.resolution.scale();
  glm::vec2 physical{static_cast<float>(window.resolution.physical_width),
                     static_cast<float>(window.resolution.physical_height)};
  if (camera.target_image) {
    const Image* image = images ? images->get(*camera.target_image) : nullptr;
    if (!image) return std::nullopt;
    physical = {static_cast<float>(image->width), static_cast<float>(image->height)};
    scale = 1.0f;
  }
  // Replaces the size but keeps the target's scale: a viewport of 800x600 gives 400x300 on a
  // window at scale 2.
  if (camera.viewport) physical = glm::vec2(camera.viewport->physical_size);
  return physical / scale;
}

}  // namespace engine
