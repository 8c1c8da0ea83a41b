/*
 * Builds indexed triangle meshes for a cuboid, a plane, a sphere and a cone, centred on the origin
 * with Y up. Each builder appends its vertices, gathers 32-bit indices and hands those over last,
 * because the index width depends on the final vertex count. Triangles wind counter-clockwise seen
 * from the side their normals point to. Vertices at one position are repeated wherever their
 * normal or UV must differ.
 */
#include <cmath>
#include <numbers>

#include <glm/geometric.hpp>

#include "engine/scene/mesh.hpp"

namespace engine {

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

// One call per vertex keeps the three arrays the same length, so a single index addresses all of
// them.
void add_vertex(Mesh& mesh, glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  mesh.positions.push_back(position);
  mesh.normals.push_back(normal);
  mesh.uv0.push_back(uv);
}

// Shapes stay far below 65,536 vertices unless asked for absurd detail, so they use 32-bit indices only
// when they must.
void set_indices(Mesh& mesh, const std::vector<uint32_t>& indices) {
  // 65,536 vertices are numbered 0 to 65,535, which just fits uint16_t; with one more, the last
  // index would wrap to 0.
  if (mesh.positions.size() <= 65536) {
    mesh.indices = std::vector<uint16_t>(indices.begin(), indices.end());
  } else {
    mesh.indices = indices;
  }
}

}  // namespace

Mesh cuboid_mesh(glm::vec3 size) {
  const glm::vec3 h = size * 0.5f;
  // Each face: normal, then the two in-plane axes (u, v) with u x v = normal.
  struct Face {
    glm::vec3 normal, u, v;
  };
  constexpr Face faces[] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  Mesh mesh;
  std::vector<uint32_t> indices;
  for (const Face& face : faces) {
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    // The products are per component, so each axis picks its own half extent. For size (2, 4, 6)
    // the +X face has centre (1, 0, 0), du (0, 0, -3) and dv (0, 2, 0), and its first corner is
    // (1, -2, 3).
    const glm::vec3 centre = face.normal * h;
    const glm::vec3 du = face.u * h;
    const glm::vec3 dv = face.v * h;
    add_vertex(mesh, centre - du - dv, face.normal, {0, 1});
    add_vertex(mesh, centre + du - dv, face.normal, {1, 1});
    add_vertex(mesh, centre + du + dv, face.normal, {1, 0});
    add_vertex(mesh, centre - du + dv, face.normal, {0, 0});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  set_indices(mesh, indices);
  return mesh;
}

Mesh plane_mesh(float size) {
  const float h = size * 0.5f;
  Mesh mesh;
  add_vertex(mesh, {-h, 0, h}, {0, 1, 0}, {0, 1});
  add_vertex(mesh, {h, 0, h}, {0, 1, 0}, {1, 1});
  add_vertex(mesh, {h, 0, -h}, {0, 1, 0}, {1, 0});
  add_vertex(mesh, {-h, 0, -h}, {0, 1, 0}, {0, 0});
  set_indices(mesh, {0, 1, 2, 0, 2, 3});
  return mesh;
}

Mesh sphere_mesh(float radius, uint32_t sectors, uint32_t stacks) {
  // Fewer than three sectors enclose no volume, and zero would divide by zero below.
  sectors = sectors < 3 ? 3 : sectors;
  stacks = stacks < 2 ? 2 : stacks;
  Mesh mesh;
  for (uint32_t i = 0; i <= stacks; ++i) {
    const float v = static_cast<float>(i) / static_cast<float>(stacks);
    const float polar = v * std::numbers::pi_v<float>;
    // The last column repeats the first one's positions with u = 1 instead of 0, so the texture
    // does not run backwards across the seam.
    for (uint32_t j = 0; j <= sectors; ++j) {
      const float u = static_cast<float>(j) / static_cast<float>(sectors);
      const float azimuth = u * TAU;
      const glm::vec3 normal{std::sin(polar) * std::cos(azimuth), std::cos(polar),
                             -std::sin(polar) * std::sin(azimuth)};
      add_vertex(mesh, normal * radius, normal, {u, v});
    }
  }
  std::vector<uint32_t> indices;
  const uint32_t row = sectors + 1;
  for (uint32_t i = 0; i < stacks; ++i) {
    for (uint32_t j = 0; j < sectors; ++j) {
      const uint32_t a = i * row + j;
      const uint32_t b = a + row;
      // All vertices of a pole row coincide, so the quads there keep only the triangle that has
      // area. With 4 sectors a row is 5 vertices, and the quad at i = 1, j = 2 has a = 7 and b =
      // 12.
      if (i != 0) indices.insert(indices.end(), {a, b, a + 1});
      if (i + 1 != stacks) indices.insert(indices.end(), {a + 1, b, b + 1});
    }
  }
  set_indices(mesh, indices);
  return mesh;
}

Mesh cone_mesh(float radius, float height, uint32_t sectors) {
  sectors = sectors < 3 ? 3 : sectors;
  const float half = height * 0.5f;
  // The y part of the side normal before normalising. With radius 1 and height 2 it is 0.5, and
  // (1, 0.5, 0) is perpendicular to the edge (-1, 2, 0) from rim to apex. The height must not be
  // zero.
  const float slope = radius / height;
  Mesh mesh;
  std::vector<uint32_t> indices;
  // Side: one apex vertex per sector so that every slice gets its own normal.
  for (uint32_t j = 0; j < sectors; ++j) {
    const float a0 = TAU * static_cast<float>(j) / static_cast<float>(sectors);
    const float a1 = TAU * static_cast<float>(j + 1) / static_cast<float>(sectors);
    const float am = (a0 + a1) * 0.5f;
    auto rim = [&](float a) { return glm::vec3(std::cos(a) * radius, -half, -std::sin(a) * radius); };
    auto side_normal = [&](float a) { return glm::normalize(glm::vec3(std::cos(a), slope, -std::sin(a))); };
    const auto base = static_cast<uint32_t>(mesh.positions.size());
    add_vertex(mesh, rim(a0), side_normal(a0), {static_cast<float>(j) / static_cast<float>(sectors), 1});
    add_vertex(mesh, rim(a1), side_normal(a1), {static_cast<float>(j + 1) / static_cast<float>(sectors), 1});
    add_vertex(mesh, {0, half, 0}, side_normal(am),
               {(static_cast<float>(j) + 0.5f) / static_cast<float>(sectors), 0});
    indices.insert(indices.end(), {base, base + 1, base + 2});
  }
  // Base disc facing down.
  const auto centre = static_cast<uint32_t>(mesh.positions.size());
  // The disc has its own rim vertices, since the side's normals point outwards and these point
  // down.
  add_vertex(mesh, {0, -half, 0}, {0, -1, 0}, {0.5f, 0.5f});
  for (uint32_t j = 0; j <= sectors; ++j) {
    const float a = TAU * static_cast<float>(j) / static_cast<float>(sectors);
    add_vertex(mesh, {std::cos(a) * radius, -half, -std::sin(a) * radius}, {0, -1, 0},
               {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  // The later rim vertex comes first, which turns the triangle to face down. The rim's repeated
  // end point spares a wrap-around: with 3 sectors the last triangle uses centre + 4 and centre +
  // 3.
  for (uint32_t j = 0; j < sectors; ++j)
    indices.insert(indices.end(), {centre, centre + 2 + j, centre + 1 + j});
  set_indices(mesh, indices);
  return mesh;
}

}  // namespace engine
