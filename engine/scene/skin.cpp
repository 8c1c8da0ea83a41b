#include "engine/scene/skin.hpp"

#include "engine/transform/transform.hpp"

namespace engine {

void joint_matrices(const World& world, const SkinnedMesh& skinned, std::vector<glm::mat4>& out) {
  out.resize(skinned.inverse_bind_matrices.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    const WorldTransform* joint = i < skinned.joints.size() ? world.get<WorldTransform>(skinned.joints[i]) : nullptr;
    out[i] = joint ? joint->matrix * skinned.inverse_bind_matrices[i] : skinned.inverse_bind_matrices[i];
  }
}

std::vector<glm::mat4> joint_matrices(const World& world, const SkinnedMesh& skinned) {
  std::vector<glm::mat4> out;
  joint_matrices(world, skinned, out);
  return out;
}

}  // namespace engine
