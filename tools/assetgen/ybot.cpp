// The animation test rig: a humanoid with "mixamorig:" bone names and one walking clip.

#include <string_view>
#include <utility>

#include "tools/assetgen/assetgen.hpp"
#include "tools/assetgen/humanoid.hpp"

namespace assetgen {

namespace {

// Writes one skinned model with one clip, made by translating the hero's rig, body and walk to
// other bone names. aliased_rig() copies the skeleton and adds two bones, the body parts are then
// moved to the new joint indices, and the clip is wrapped so that its poses use the new names. All
// three steps go through aliased_name(), which keeps them in agreement.
constexpr std::pair<std::string_view, std::string_view> NAMES[] = {
    {"hips", "mixamorig:Hips"},
    {"spine_pivot", "mixamorig:Spine1"},
    {"neck", "mixamorig:Neck"},
    {"shoulder_l", "mixamorig:LeftShoulder"},
    {"arm_l", "mixamorig:LeftArm"},
    {"fore_l", "mixamorig:LeftForeArm"},
    {"hand_l", "mixamorig:LeftHand"},
    {"shoulder_r", "mixamorig:RightShoulder"},
    {"arm_r", "mixamorig:RightArm"},
    {"fore_r", "mixamorig:RightForeArm"},
    {"hand_r", "mixamorig:RightHand"},
    {"leg_l_pivot", "mixamorig:LeftUpLeg"},
    {"shin_l", "mixamorig:LeftLeg"},
    {"foot_l", "mixamorig:LeftFoot"},
    {"leg_r_pivot", "mixamorig:RightUpLeg"},
    {"shin_r", "mixamorig:RightLeg"},
    {"foot_r", "mixamorig:RightFoot"},
};

// A name that is not in the table is returned unchanged, so such a bone keeps its game name
// everywhere.
std::string aliased_name(std::string_view game_name) {
  for (const auto& [from, to] : NAMES) {
    if (from == game_name) return std::string(to);
  }
  return std::string(game_name);
}

// The hero rig renamed bone by bone, plus the lower spine and head bones such rigs carry.
Rig aliased_rig() {
  const Rig hero = hero_rig();
  Rig rig;
  rig.top = hero.top;
  auto add = [&](std::string name, int hero_parent_or_own, glm::vec3 position, glm::quat rotation) {
    rig.joints.push_back({std::move(name), hero_parent_or_own, position, rotation});
  };
  for (const Joint& joint : hero.joints) {
    // The parent is looked up by name because the inserted spine bone shifts later indices. It is
    // found because parents come before children in the hero rig.
    int parent = joint.parent < 0 ? -1 : rig.find(aliased_name(hero.joints[joint.parent].name));
    // The extra bone sits halfway between hips and spine_pivot and becomes the parent of the
    // latter.
    if (joint.name == "spine_pivot") {
      add("mixamorig:Spine", parent, (hero.at("hips") + joint.position) * 0.5f, joint.rotation);
      parent = rig.find("mixamorig:Spine");
    }
    add(aliased_name(joint.name), parent, joint.position, joint.rotation);
  }
  const int neck = rig.find("mixamorig:Neck");
  add("mixamorig:Head", neck, rig.joints[neck].position + glm::vec3(0, 0.08f, 0), rig.joints[neck].rotation);
  return rig;
}

}  // namespace

void generate_ybot(Output& out) {
  const Rig hero = hero_rig();
  const Rig rig = aliased_rig();
  const std::vector<Material> materials = {{"M_YBot_Surface", srgb(0.55f, 0.6f, 0.68f)},
                                           {"M_YBot_Joints", srgb(0.95f, 0.55f, 0.15f)}};
  Palette palette;
  palette.skin = 0;
  palette.eyes = 1;
  palette.hand = 1;
  std::vector<Part> parts = figure_parts(hero, Figure{}, palette);
  // figure_parts() worked on the hero rig, so its joint indices must be translated before
  // skinning.
  for (Part& part : parts)
    part.joint = rig.find(aliased_name(hero.joints[part.joint].name));

  // The walk is posed with the game's bone names; the rig answers to the renamed ones.
  ClipDef walk = hero_clips().back();
  // The old pose function is captured by value before being replaced; calling walk.pose inside
  // would recurse without end.
  walk.pose = [hero_pose = walk.pose](float phase) {
    const Pose pose = hero_pose(phase);
    Pose renamed;
    for (const auto& [name, turn] : pose.turns)
      renamed.turns[aliased_name(name)] = turn;
    return renamed;
  };
  out.write("models/ybot.glb", skinned_glb(rig, materials, parts, "ybot", {walk}));
}

}  // namespace assetgen
