#include "engine/transform/transform.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace engine {

Transform from_translation(glm::vec3 translation) {
  Transform t;
  t.translation = translation;
  return t;
}

glm::mat4 to_matrix(const Transform& t) {
  glm::mat4 m = glm::mat4_cast(t.rotation);
  m[0] *= t.scale.x;
  m[1] *= t.scale.y;
  m[2] *= t.scale.z;
  m[3] = glm::vec4(t.translation, 1.0f);
  return m;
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
