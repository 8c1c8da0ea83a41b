#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <array>

#include "engine/scene/aabb.hpp"

namespace engine {

// The six planes of a view-projection's clip volume, normals pointing inwards.
struct Frustum {
  std::array<glm::vec4, 6> planes{};

  static Frustum from_view_projection(const glm::mat4& view_projection);
  // Whether a box in the local space of `model` may be seen (conservative: never drops a visible box).
  bool intersects(const Aabb& local_box, const glm::mat4& model) const;
};

}  // namespace engine
