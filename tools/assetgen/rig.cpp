/*
 * Describes a skeleton as a flat list of joints and turns it into document nodes. Positions and
 * rotations are stored in model space, which makes a rig easy to lay out by hand; the local_
 * methods convert them to parent-relative values when add_rig creates the nodes. Joints refer to
 * parents by index, and parents must come before their children.
 */
#include "tools/assetgen/rig.hpp"

#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

namespace assetgen {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// The axis must have unit length, as angleAxis does not normalize it.
glm::quat about(glm::vec3 axis, float angle) {
  return glm::angleAxis(angle, axis);
}

}  // namespace

int Rig::find(std::string_view name) const {
  for (size_t i = 0; i < joints.size(); ++i) {
    if (joints[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// An unknown name gives the origin, so a caller that must tell the difference should use find.
glm::vec3 Rig::at(std::string_view name) const {
  const int index = find(name);
  return index < 0 ? glm::vec3(0.0f) : joints[index].position;
}

// No walk up the parents is needed, because the stored values are already in model space.
glm::mat4 Rig::global(int joint) const {
  return glm::translate(glm::mat4(1.0f), joints[joint].position) * glm::mat4_cast(joints[joint].rotation);
}

glm::quat Rig::parent_rotation(int joint) const {
  const int parent = joints[joint].parent;
  return parent < 0 ? glm::quat(1.0f, 0.0f, 0.0f, 0.0f) : joints[parent].rotation;
}

// The offset is turned into the parent's frame. With fore_l under arm_l, which is turned half a
// circle about z, (0.01w, -0.26k, 0) becomes (-0.01w, 0.26k, 0), so the child lies along the
// parent's +y.
glm::vec3 Rig::local_translation(int joint) const {
  const int parent = joints[joint].parent;
  if (parent < 0) return joints[joint].position;
  return glm::inverse(joints[parent].rotation) * (joints[joint].position - joints[parent].position);
}

glm::quat Rig::local_rotation(int joint) const {
  return glm::normalize(glm::inverse(parent_rotation(joint)) * joints[joint].rotation);
}

// Height scales y and width scales x, independently. A build of 3.0 by 1.3 gives k = 2, so the
// hips are at 1.6 and the arms at x 0.273. Rotations aim each joint's y axis along its limb: down
// for arms and legs, +z for feet.
Rig humanoid_rig(const Build& build) {
  const float k = build.height / 1.5f;
  const float w = build.width;
  const glm::quat up(1.0f, 0.0f, 0.0f, 0.0f);
  const glm::quat down = about({0, 0, 1}, PI);
  const glm::quat forward = about({1, 0, 0}, PI / 2.0f);
  Rig rig;
  auto add = [&](const char* name, const char* parent, glm::vec3 position, glm::quat rotation) {
    // The parent is looked up at once, so it must already be in the list; otherwise find returns
    // -1 and the joint becomes a root.
    rig.joints.push_back({name, parent ? rig.find(parent) : -1, position, rotation});
  };
  add("hips", nullptr, {0, 0.80f * k, 0}, up);
  add("spine_pivot", "hips", {0, 0.93f * k, 0}, up);
  add("neck", "spine_pivot", {0, 1.27f * k, 0}, up);
  for (const float side : {1.0f, -1.0f}) {
    const bool left = side > 0.0f;
    const std::string s = left ? "_l" : "_r";
    rig.joints.push_back({"shoulder" + s,
                          rig.find("spine_pivot"),
                          {0.06f * w * side, 1.23f * k, 0},
                          about({0, 0, 1}, -side * PI / 2.0f)});
    rig.joints.push_back({"arm" + s, rig.find("shoulder" + s), {0.21f * w * side, 1.22f * k, 0}, down});
    rig.joints.push_back({"fore" + s, rig.find("arm" + s), {0.22f * w * side, 0.96f * k, 0}, down});
    rig.joints.push_back({"hand" + s, rig.find("fore" + s), {0.22f * w * side, 0.74f * k, 0}, down});
  }
  for (const float side : {1.0f, -1.0f}) {
    const std::string s = side > 0.0f ? "_l" : "_r";
    rig.joints.push_back({"leg" + s + "_pivot", rig.find("hips"), {0.09f * w * side, 0.77f * k, 0}, down});
    rig.joints.push_back(
        {"shin" + s, rig.find("leg" + s + "_pivot"), {0.09f * w * side, 0.43f * k, 0}, down});
    rig.joints.push_back({"foot" + s, rig.find("shin" + s), {0.09f * w * side, 0.08f * k, 0}, forward});
  }
  return rig;
}

Rig hero_rig() {
  return humanoid_rig(Build{});
}

RigNodes add_rig(Document& document, const Rig& rig, bool skinned) {
  RigNodes nodes;
  nodes.top = document.add_node(rig.top, -1);
  for (size_t i = 0; i < rig.joints.size(); ++i) {
    const int joint = static_cast<int>(i);
    // Rig indices are mapped to document node ids here, which works because the parent's node was
    // added in an earlier pass.
    const int parent = rig.joints[i].parent < 0 ? nodes.top : nodes.joints[rig.joints[i].parent];
    nodes.joints.push_back(document.add_node(rig.joints[i].name, parent, rig.local_translation(joint),
                                             rig.local_rotation(joint)));
  }
  if (skinned) {
    std::vector<glm::mat4> inverse_binds;
    // Each matrix takes a vertex from model space into its joint's space in the rest pose. They
    // are in the same order as nodes.joints, so an index from Rig::find also selects the right
    // skin joint.
    for (size_t i = 0; i < rig.joints.size(); ++i)
      inverse_binds.push_back(glm::inverse(rig.global(static_cast<int>(i))));
    nodes.skin =
        document.add_skin(rig.top, nodes.joints, inverse_binds, nodes.joints.empty() ? -1 : nodes.joints[0]);
  }
  return nodes;
}

}  // namespace assetgen
