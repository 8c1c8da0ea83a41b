#include "engine/transform/transform.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace engine {

namespace {

// Inlined into the propagation's step as well as called on its own.
inline glm::mat4 matrix_of(const Transform& t) {
  glm::mat4 m = glm::mat4_cast(t.rotation);
  m[0] *= t.scale.x;
  m[1] *= t.scale.y;
  m[2] *= t.scale.z;
  m[3] = glm::vec4(t.translation, 1.0f);
  return m;
}

}  // namespace

Transform from_translation(glm::vec3 translation) {
  Transform t;
  t.translation = translation;
  return t;
}

glm::mat4 to_matrix(const Transform& t) {
  return matrix_of(t);
}

glm::mat4 placed_under(const glm::mat4& parent, const Transform& local) {
  const glm::mat4 own = matrix_of(local);
  if (parent[0][3] != 0.0f || parent[1][3] != 0.0f || parent[2][3] != 0.0f || parent[3][3] != 1.0f)
    return parent * own;
  // Both are affine: the parent's translation adds nothing to the first three columns (`own` has zeros
  // there), so only the terms that count are summed, in the order the full product sums them; the
  // results equal the full product's (a zero may differ in sign).
  glm::mat4 out;
  for (int c = 0; c < 3; ++c)
    out[c] = parent[0] * own[c][0] + parent[1] * own[c][1] + parent[2] * own[c][2];
  out[3] = parent[0] * own[3][0] + parent[1] * own[3][1] + parent[2] * own[3][2] + parent[3];
  return out;
}

Transform from_matrix(const glm::mat4& m) {
  Transform t;
  t.translation = glm::vec3(m[3]);
  glm::vec3 x(m[0]), y(m[1]), z(m[2]);
  t.scale = {glm::length(x), glm::length(y), glm::length(z)};
  if (glm::dot(glm::cross(x, y), z) < 0.0f) t.scale.x = -t.scale.x;
  if (t.scale.x != 0.0f) x /= t.scale.x;
  if (t.scale.y != 0.0f) y /= t.scale.y;
  if (t.scale.z != 0.0f) z /= t.scale.z;
  t.rotation = glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
  return t;
}

glm::vec3 translation_of(const WorldTransform& world) {
  return glm::vec3(world.matrix[3]);
}

}  // namespace engine
