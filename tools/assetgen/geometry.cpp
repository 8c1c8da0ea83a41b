/*
 * Builds flat-shaded triangle shapes from planar faces. The primitives pass their corners to
 * add_face, which derives the normal from the winding, so corners must run counter-clockwise seen
 * from outside. place() moves finished shapes by a matrix, and append() merges them into one
 * vertex and index list. Prisms, cones and frustums stand on y = 0 and rise along +Y, which limb()
 * relies on when it turns a prism between two points.
 */
#include "tools/assetgen/geometry.hpp"

#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

namespace assetgen {

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

// Box-projected coordinates: enough for tiling textures on props, cheap everywhere else.
glm::vec2 projected_uv(glm::vec3 p, glm::vec3 n) {
  // Drops the axis the normal points along most, with ties going to Y and then X. The coordinates
  // are in shape units and place() leaves them unchanged, so scaling a shape stretches its
  // texture.
  const glm::vec3 a = glm::abs(n);
  if (a.y >= a.x && a.y >= a.z) return {p.x, p.z};
  if (a.x >= a.z) return {p.z, p.y};
  return {p.x, p.y};
}

glm::vec3 ring_point(int i, int sides, float radius, float y) {
  // Runs from +X towards +Z, which is clockwise seen from above; i = sides comes back to the
  // start.
  const float angle = TAU * static_cast<float>(i) / static_cast<float>(sides);
  return {radius * std::cos(angle), y, radius * std::sin(angle)};
}

}  // namespace

void add_face(Shape& shape, const std::vector<glm::vec3>& corners) {
  if (corners.size() < 3) return;
  const glm::vec3 cross = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
  const float length = glm::length(cross);
  // Drops faces whose first three corners coincide or lie on a line. The negated test also catches
  // NaN.
  if (!(length > 1e-12f)) return;
  const glm::vec3 normal = cross / length;
  const auto base = static_cast<uint32_t>(shape.vertices.size());
  // Corners are not shared between faces, which keeps the edges hard.
  for (const glm::vec3& corner : corners)
    shape.vertices.push_back({corner, normal, projected_uv(corner, normal)});
  // A fan from the first corner, so faces must be convex: a quad becomes 0, 1, 2 and 0, 2, 3.
  for (uint32_t i = 1; i + 1 < corners.size(); ++i) {
    shape.indices.insert(shape.indices.end(), {base, base + i, base + i + 1});
  }
}

void append(Shape& into, const Shape& shape) {
  const auto base = static_cast<uint32_t>(into.vertices.size());
  into.vertices.insert(into.vertices.end(), shape.vertices.begin(), shape.vertices.end());
  for (const uint32_t index : shape.indices)
    into.indices.push_back(base + index);
}

// Takes half extents and yields 24 vertices and 36 indices.
Shape box(glm::vec3 h) {
  Shape shape;
  add_face(shape, {{h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}});
  add_face(shape, {{-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z}});
  add_face(shape, {{-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}});
  add_face(shape, {{-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}});
  add_face(shape, {{-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}});
  add_face(shape, {{h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}});
  return shape;
}

Shape prism(int sides, float bottom, float top, float height) {
  Shape shape;
  for (int i = 0; i < sides; ++i) {
    const glm::vec3 b0 = ring_point(i, sides, bottom, 0.0f), b1 = ring_point(i + 1, sides, bottom, 0.0f);
    const glm::vec3 t0 = ring_point(i, sides, top, height), t1 = ring_point(i + 1, sides, top, height);
    // With a zero radius two corners of the quad coincide. At the bottom they would be the first
    // two, and add_face would drop the whole side, so triangles are used instead.
    if (top <= 0.0f) {
      add_face(shape, {b1, b0, t0});
    } else if (bottom <= 0.0f) {
      add_face(shape, {b0, t0, t1});
    } else {
      add_face(shape, {b1, b0, t0, t1});
    }
  }
  std::vector<glm::vec3> cap;
  if (bottom > 0.0f) {
    for (int i = 0; i < sides; ++i)
      cap.push_back(ring_point(i, sides, bottom, 0.0f));
    add_face(shape, cap);
  }
  if (top > 0.0f) {
    cap.clear();
    // Reversed so that the top cap faces up; the ascending order of the bottom cap faces down.
    for (int i = sides; i > 0; --i)
      cap.push_back(ring_point(i, sides, top, height));
    add_face(shape, cap);
  }
  return shape;
}

Shape cone(int sides, float radius, float height) {
  return prism(sides, radius, 0.0f, height);
}

Shape ball(int rings, int sides, glm::vec3 radii) {
  Shape shape;
  auto point = [&](int ring, int side) {
    const float polar = std::numbers::pi_v<float> * static_cast<float>(ring) / static_cast<float>(rings);
    const float angle = TAU * static_cast<float>(side) / static_cast<float>(sides);
    return glm::vec3(std::sin(polar) * std::cos(angle) * radii.x, std::cos(polar) * radii.y,
                     std::sin(polar) * std::sin(angle) * radii.z);
  };
  for (int ring = 0; ring < rings; ++ring) {
    for (int side = 0; side < sides; ++side) {
      const glm::vec3 a = point(ring, side), b = point(ring, side + 1);
      const glm::vec3 c = point(ring + 1, side + 1), d = point(ring + 1, side);
      // At the poles one edge shrinks to a point, so the first and last rings use triangles. At
      // least two rings are needed for a closed body.
      if (ring == 0) {
        add_face(shape, {a, c, d});
      } else if (ring == rings - 1) {
        add_face(shape, {a, b, d});
      } else {
        add_face(shape, {a, b, c, d});
      }
    }
  }
  return shape;
}

Shape limb(glm::vec3 from, glm::vec3 to, float bottom, float top, int sides) {
  const glm::vec3 span = to - from;
  const float length = glm::length(span);
  if (!(length > 1e-6f)) return {};
  const glm::vec3 dir = span / length;
  // Shortest turn from +Y to the limb's direction; straight down turns about X.
  const glm::vec3 axis = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), dir);
  const float sine = glm::length(axis);
  // The cross product vanishes for both up and down, so the sign of dir.y picks no turn or a half
  // turn. For a limb along +X the axis is -Z and the angle a quarter turn.
  const glm::quat turn = sine > 1e-6f   ? glm::angleAxis(std::atan2(sine, dir.y), axis / sine)
                         : dir.y > 0.0f ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f)
                                        : glm::angleAxis(std::numbers::pi_v<float>, glm::vec3(1, 0, 0));
  return place(prism(sides, bottom, top, length),
               glm::translate(glm::mat4(1.0f), from) * glm::mat4_cast(turn));
}

glm::quat euler_xyz(glm::vec3 angles) {
  // Read from the right: Z turns first, then Y, then X, about fixed axes.
  return glm::angleAxis(angles.x, glm::vec3(1, 0, 0)) * glm::angleAxis(angles.y, glm::vec3(0, 1, 0)) *
         glm::angleAxis(angles.z, glm::vec3(0, 0, 1));
}

glm::mat4 pose(glm::vec3 translation, glm::vec3 euler, glm::vec3 scale) {
  return glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(euler_xyz(euler)) *
         glm::scale(glm::mat4(1.0f), scale);
}

Shape place(Shape shape, const glm::mat4& matrix) {
  // The inverse transpose keeps normals perpendicular under uneven scaling; it needs a matrix
  // without a zero scale.
  const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(matrix)));
  const bool mirrored = glm::determinant(glm::mat3(matrix)) < 0.0f;
  for (Vertex& v : shape.vertices) {
    v.position = glm::vec3(matrix * glm::vec4(v.position, 1.0f));
    v.normal = glm::normalize(normal_matrix * v.normal);
  }
  // A mirroring scale such as (-1, 1, 1) reverses the winding, so two corners of each triangle are
  // swapped to keep the outside in front.
  if (mirrored) {
    for (size_t i = 0; i + 2 < shape.indices.size(); i += 3)
      std::swap(shape.indices[i + 1], shape.indices[i + 2]);
  }
  return shape;
}

Shape frustum(glm::vec2 b, glm::vec2 t, float h) {
  Shape shape;
  // b and t are half extents, with their second component along Z.
  const glm::vec3 b0{-b.x, 0, -b.y}, b1{b.x, 0, -b.y}, b2{b.x, 0, b.y}, b3{-b.x, 0, b.y};
  const glm::vec3 t0{-t.x, h, -t.y}, t1{t.x, h, -t.y}, t2{t.x, h, t.y}, t3{-t.x, h, t.y};
  add_face(shape, {t1, t2, b2, b1});
  add_face(shape, {t3, t0, b0, b3});
  add_face(shape, {t2, t3, b3, b2});
  add_face(shape, {t0, t1, b1, b0});
  add_face(shape, {t3, t2, t1, t0});
  add_face(shape, {b0, b1, b2, b3});
  return shape;
}

glm::vec4 srgb(float r, float g, float b, float a) {
  // A power curve close to the sRGB one: 0.5 becomes about 0.22. Alpha is already linear and
  // passes through.
  auto linear = [](float c) { return std::pow(c, 2.2f); };
  return {linear(r), linear(g), linear(b), a};
}

}  // namespace assetgen
