#pragma once
// Skeletons: joints given by their rest placement in model space, written as a node tree whose local
// transforms reproduce that placement.

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "tools/assetgen/document.hpp"

namespace assetgen {

struct Joint {
  std::string name;
  int parent = -1;  // index into the rig's joints; parents come first
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // rest orientation in model space
};

struct Rig {
  std::string top = "Armature";
  std::vector<Joint> joints;

  int find(std::string_view name) const;  // -1 when absent
  glm::vec3 at(std::string_view name) const;
  glm::mat4 global(int joint) const;
  glm::vec3 local_translation(int joint) const;
  glm::quat local_rotation(int joint) const;
  glm::quat parent_rotation(int joint) const;
};

// Proportions of a humanoid: `height` to the top of the head, `width` scales everything sideways.
struct Build {
  float height = 1.5f;
  float width = 1.0f;
};

// The game's humanoid rig: hips, spine_pivot, neck, shoulders, arms, forearms, hands, leg pivots, shins and
// feet. Limb joints point their +Y along the limb, towards the child, like the rigs the grips were tuned on.
Rig humanoid_rig(const Build& build = {});
Rig hero_rig();

struct RigNodes {
  int top = -1;
  std::vector<int> joints;  // node of each joint, in rig order
  int skin = -1;
};

// Writes the top node and the joint tree; with `skinned`, also a skin over all joints.
RigNodes add_rig(Document& document, const Rig& rig, bool skinned);

}  // namespace assetgen
