#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/scene/aabb.hpp"

namespace engine {

using JointIndices = std::array<uint16_t, 4>;

// Indices stay in the width they were given in; `std::monostate` means the mesh is not indexed.
using MeshIndices = std::variant<std::monostate, std::vector<uint16_t>, std::vector<uint32_t>>;

// A triangle list kept readable on the CPU. Every non-empty attribute has one element per position;
// an empty attribute is absent.
struct Mesh {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uv0;
  std::vector<glm::vec4> colors;
  std::vector<JointIndices> joints;
  std::vector<glm::vec4> weights;
  MeshIndices indices;

  bool has_indices() const { return !std::holds_alternative<std::monostate>(indices); }
  // Indices as drawn: the index list, or 0..n-1 for an unindexed mesh.
  std::size_t index_count() const;
  uint32_t index_at(std::size_t i) const;
};

// The bounds of the positions; none for a mesh without positions.
std::optional<Aabb> compute_aabb(const Mesh& mesh);

// Builders for run-time meshes, with normals and UVs, centred on the origin.
Mesh cuboid_mesh(glm::vec3 size);
// A square in the XZ plane facing +Y.
Mesh plane_mesh(float size);
Mesh sphere_mesh(float radius, uint32_t sectors = 32, uint32_t stacks = 16);
// Apex at +height/2, base disc at -height/2.
Mesh cone_mesh(float radius, float height, uint32_t sectors = 32);

// The mesh an entity draws.
struct MeshRef {
  Handle<Mesh> handle;

  friend bool operator==(const MeshRef&, const MeshRef&) = default;
};

}  // namespace engine
