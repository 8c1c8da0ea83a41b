#pragma once
// Looping and one-shot clips for humanoid rigs, posed in model-space axes and written as joint rotations.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tools/assetgen/document.hpp"
#include "tools/assetgen/rig.hpp"

namespace assetgen {

// Turns per joint (X-Y-Z angles about the model's axes, applied at the joint), plus a shift of the hips.
struct Pose {
  std::map<std::string, glm::vec3> turns;
  glm::vec3 hips_shift{0.0f};
};

struct ClipDef {
  std::string name;
  float seconds = 1.0f;
  std::function<Pose(float phase)> pose;  // phase in [0, 1]
};

// Every clip animates every joint, so switching clips never leaves a joint in another clip's pose.
void add_clip(Document& document, const Rig& rig, const RigNodes& nodes, const ClipDef& clip);

// The ten hero clips in file order: wave, cheer, idle, run, seated, attack_2h, idle_2h, attack, gather, walk.
std::vector<ClipDef> hero_clips();
// A mob's three clips in file order: attack, idle, walk; `weight` slows and deepens heavy bodies.
std::vector<ClipDef> mob_clips(float weight);

}  // namespace assetgen
