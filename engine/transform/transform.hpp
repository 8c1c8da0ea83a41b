#pragma once

#include <glm/ext/quaternion_float.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

// An entity's placement relative to its parent (or the world, for a root).
struct Transform {
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};

  friend bool operator==(const Transform&, const Transform&) = default;
};

// The placement in the world, computed from the hierarchy in post-update; inserted by the propagation
// for every entity with a `Transform`.
struct WorldTransform {
  glm::mat4 matrix{1.0f};

  friend bool operator==(const WorldTransform&, const WorldTransform&) = default;
};

Transform from_translation(glm::vec3 translation);
glm::mat4 to_matrix(const Transform& transform);
// Equal to `parent * to_matrix(local)`, for the propagation's inner loop: one call, and only the terms an
// affine parent needs (any other parent takes the full product).
glm::mat4 placed_under(const glm::mat4& parent, const Transform& local);
// Splits an affine matrix into translation, rotation and scale; a mirroring matrix gets a negative x scale.
Transform from_matrix(const glm::mat4& matrix);
glm::vec3 translation_of(const WorldTransform& world);

}  // namespace engine
