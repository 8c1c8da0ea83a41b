/*
 * Computes skinning matrices from the joints' current world placements. The vector forms size
 * their output and pass it to the span form, which does the work.
 */
#include "engine/scene/skin.hpp"

#include "engine/transform/transform.hpp"

namespace engine {

void write_joint_matrices(const World& world, const SkinnedMesh& skinned, std::span<glm::mat4> out) {
  const auto* placed = world.pool_of<WorldTransform>();
  for (std::size_t i = 0; i < out.size(); ++i) {
    // A missing pool, a joint list shorter than the output and an entity outside the pool all end
    // as absent, so one test covers them.
    const uint32_t at =
        placed && i < skinned.joints.size() ? placed->find(skinned.joints[i]) : ComponentPool::absent;
    out[i] = at != ComponentPool::absent ? placed->value(at).matrix * skinned.inverse_bind_matrices[i]
                                         : skinned.inverse_bind_matrices[i];
  }
}

void joint_matrices(const World& world, const SkinnedMesh& skinned, std::vector<glm::mat4>& out) {
  out.resize(skinned.inverse_bind_matrices.size());
  write_joint_matrices(world, skinned, out);
}

std::vector<glm::mat4> joint_matrices(const World& world, const SkinnedMesh& skinned) {
  std::vector<glm::mat4> out;
  joint_matrices(world, skinned, out);
  return out;
}

}  // namespace engine
