#pragma once

#include <span>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// A glTF skin: its joints as document node indices (and their names) with one inverse bind matrix each.
struct Skin {
  std::vector<uint32_t> joint_nodes;
  std::vector<std::string> joint_names;
  std::vector<glm::mat4> inverse_bind_matrices;
};

// On a mesh entity deformed by joints. The joint list may be re-pointed at other entities (a worn part
// bound to the body's rig); joint i pairs with inverse bind matrix i.
struct SkinnedMesh {
  std::vector<Entity> joints;
  std::vector<glm::mat4> inverse_bind_matrices;
  // The skin the matrices came from, when they came from a file: meshes with the same skin and the
  // same joints share one set of skinning matrices.
  Handle<Skin> skin;
};

// The skinning matrices, in world space: `WorldTransform(joint) * inverse_bind`. A joint that is gone or
// has no `WorldTransform` yet gives the inverse bind matrix alone. The vertex shader applies these in
// place of the mesh entity's own world matrix.
std::vector<glm::mat4> joint_matrices(const World& world, const SkinnedMesh& skinned);
void joint_matrices(const World& world, const SkinnedMesh& skinned, std::vector<glm::mat4>& out);
// The same into `out`, which holds one matrix per inverse bind matrix.
void write_joint_matrices(const World& world, const SkinnedMesh& skinned, std::span<glm::mat4> out);

}  // namespace engine
