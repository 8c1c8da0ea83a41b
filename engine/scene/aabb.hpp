#pragma once

#include <glm/vec3.hpp>

namespace engine {

// An axis-aligned box in the local space of its entity's mesh: the bounds used for frustum culling.
struct Aabb {
  glm::vec3 min{0.0f};
  glm::vec3 max{0.0f};

  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 half_extents() const { return (max - min) * 0.5f; }
  friend bool operator==(const Aabb&, const Aabb&) = default;
};

}  // namespace engine
