#pragma once
// The humanoid figure: body pieces placed from a rig's joints, hair styles, and the writer of skinned
// figures.

#include <functional>
#include <string>
#include <vector>

#include "tools/assetgen/clips.hpp"
#include "tools/assetgen/document.hpp"
#include "tools/assetgen/rig.hpp"

namespace assetgen {

enum class Region { Pelvis, Torso, Neck, Head, Shoulder, UpperArm, ForeArm, Hand, Thigh, Shin, Foot };

struct Figure {
  float bulk = 1.0f;    // torso width
  float head = 1.0f;    // head size
  bool female = false;  // narrower waist, chest
};

// One body piece in model space, bound to the joint it moves with. `inflate` grows it around the body, for
// clothes worn over it. `left` picks the side of paired regions.
Part body_piece(const Rig& rig, Region region, bool left, const Figure& figure, int material,
                float inflate = 1.0f);

// Material of each region; -1 leaves the region out.
struct Palette {
  int skin = 0;  // head, neck and, where no other is given, every bare region
  int eyes = -1;
  int torso = -1, pelvis = -1, upper_arm = -1, fore_arm = -1, hand = -1, thigh = -1, shin = -1, foot = -1;
};

std::vector<Part> figure_parts(const Rig& rig, const Figure& figure, const Palette& palette);

// Hair, brows and beards by their model names; empty for an unknown name.
std::vector<Part> hair_parts(const Rig& rig, const std::string& style, int material);

// Centre of the head in model space.
glm::vec3 head_centre(const Rig& rig);
float rig_scale(const Rig& rig);

// Writes a skinned figure: the rig's tree under its top node, the parts as one skinned mesh node named
// `mesh`, then `extra` (rigid nodes under joints) and the clips.
std::vector<uint8_t> skinned_glb(const Rig& rig, const std::vector<Material>& materials,
                                 const std::vector<Part>& parts, const std::string& mesh,
                                 const std::vector<ClipDef>& clips,
                                 const std::function<void(Document&, const RigNodes&)>& extra = {});

// A shape given in model space, re-expressed in a joint's rest frame (for rigid nodes under a joint).
Shape in_joint_space(const Rig& rig, const std::string& joint, Shape shape);

}  // namespace assetgen
