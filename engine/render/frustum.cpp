#include "engine/render/frustum.hpp"

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>

#include <array>
#include <cmath>
#include <cstddef>

namespace engine {

Frustum Frustum::from_view_projection(const glm::mat4& m) {
  // Rows of the matrix combine into the planes (Gribb and Hartmann's method).
  const glm::vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]};
  const glm::vec4 row1{m[0][1], m[1][1], m[2][1], m[3][1]};
  const glm::vec4 row2{m[0][2], m[1][2], m[2][2], m[3][2]};
  const glm::vec4 row3{m[0][3], m[1][3], m[2][3], m[3][3]};
  Frustum frustum;
  frustum.planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
  for (auto& plane : frustum.planes) {
    const float length = glm::length(glm::vec3(plane));
    if (length > 0.0f) plane /= length;
  }
  return frustum;
}

bool Frustum::intersects(const Aabb& local_box, const glm::mat4& model) const {
  const glm::vec3 center = glm::vec3(model * glm::vec4(local_box.center(), 1.0f));
  const glm::vec3 half = local_box.half_extents();
  std::array<float, 6> distances{};
  bool center_inside = true;
  for (std::size_t i = 0; i < planes.size(); ++i) {
    distances[i] = glm::dot(glm::vec3(planes[i]), center) + planes[i].w;
    center_inside = center_inside && distances[i] >= 0.0f;
  }
  // Most boxes of a crowd in view have their centre inside, where no extent can change the answer.
  if (center_inside && half.x >= 0.0f && half.y >= 0.0f && half.z >= 0.0f) return true;
  // The world-space half extents of the transformed box along the world axes.
  const glm::mat3 basis(model);
  const glm::vec3 extent =
      glm::abs(basis[0]) * half.x + glm::abs(basis[1]) * half.y + glm::abs(basis[2]) * half.z;
  for (std::size_t i = 0; i < planes.size(); ++i) {
    const float radius = glm::dot(glm::abs(glm::vec3(planes[i])), extent);
    if (distances[i] + radius < 0.0f) return false;
  }
  return true;
}

}  // namespace engine
