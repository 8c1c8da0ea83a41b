#pragma once
// Low-poly, flat-shaded shapes: every face has its own vertices, so each one reads as a facet.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace assetgen {

struct Vertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::vec2 uv{0.0f};
};

struct Shape {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
};

// A convex polygon, fan-triangulated, with one normal from its first three corners.
void add_face(Shape& shape, const std::vector<glm::vec3>& corners);
void append(Shape& into, const Shape& shape);

// Every builder is centred on the origin (prisms stand on it) before `place` moves it.
Shape box(glm::vec3 half);
// Rings of `sides` corners from y = 0 (radius `bottom`) to y = height (radius `top`); a zero radius is a
// point.
Shape prism(int sides, float bottom, float top, float height);
Shape cone(int sides, float radius, float height);
Shape ball(int rings, int sides, glm::vec3 radii);
// A box whose half sizes (x, z) change from `bottom` at y = 0 to `top` at y = height.
Shape frustum(glm::vec2 bottom, glm::vec2 top, float height);
// A prism standing on `from` and reaching `to`.
Shape limb(glm::vec3 from, glm::vec3 to, float bottom, float top, int sides = 6);

glm::mat4 pose(glm::vec3 translation, glm::vec3 euler = glm::vec3(0.0f), glm::vec3 scale = glm::vec3(1.0f));
// Intrinsic X-Y-Z Euler angles, Rx * Ry * Rz.
glm::quat euler_xyz(glm::vec3 angles);
Shape place(Shape shape, const glm::mat4& matrix);

// A colour given in sRGB, as the linear factor glTF stores.
glm::vec4 srgb(float r, float g, float b, float a = 1.0f);

}  // namespace assetgen
