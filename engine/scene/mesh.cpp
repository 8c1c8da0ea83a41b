/*
 * Reads indexed and unindexed meshes alike as one list of indices, and bounds their positions.
 */
#include "engine/scene/mesh.hpp"

#include <glm/common.hpp>

namespace engine {

std::size_t Mesh::index_count() const {
  if (const auto* narrow = std::get_if<std::vector<uint16_t>>(&indices)) return narrow->size();
  if (const auto* wide = std::get_if<std::vector<uint32_t>>(&indices)) return wide->size();
  return positions.size();
}

uint32_t Mesh::index_at(std::size_t i) const {
  // Not range-checked: `i` must be below `index_count()`.
  if (const auto* narrow = std::get_if<std::vector<uint16_t>>(&indices)) return (*narrow)[i];
  if (const auto* wide = std::get_if<std::vector<uint32_t>>(&indices)) return (*wide)[i];
  return static_cast<uint32_t>(i);
}

std::optional<Aabb> compute_aabb(const Mesh& mesh) {
  if (mesh.positions.empty()) return std::nullopt;
  // Starting from a real point, not zero, keeps the origin out: a lone (5, 5, 5) gives min = max =
  // (5, 5, 5).
  Aabb box{mesh.positions.front(), mesh.positions.front()};
  for (const glm::vec3& p : mesh.positions) {
    box.min = glm::min(box.min, p);
    box.max = glm::max(box.max, p);
  }
  return box;
}

}  // namespace engine
