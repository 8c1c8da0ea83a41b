/*
 * Turns a rig's joint positions into low-poly body pieces and hair, and packs such parts with
 * materials and clips into one binary glTF. Shapes are built in model space with the rig at rest,
 * and each part carries the index of the joint that moves it. Sizes are multiplied by rig_scale,
 * so a taller or shorter rig gets a figure of the same proportions. figure_parts assembles a body
 * by calling body_piece once per region, and clothing can call body_piece directly with a larger
 * `inflate` to get a shell that fits over the same region.
 */
#include "tools/assetgen/humanoid.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace assetgen {

namespace {

std::string sided(const char* name, bool left) {
  return std::string(name) + (left ? "_l" : "_r");
}

// Leg joints carry the side in the middle of the name, so sided(), which appends it, cannot form
// them.
std::string leg_pivot(bool left) {
  return left ? "leg_l_pivot" : "leg_r_pivot";
}

Shape centred_box(glm::vec3 centre, glm::vec3 half) {
  return place(box(half), pose(centre));
}

}  // namespace

float rig_scale(const Rig& rig) {
  return rig.at("neck").y / 1.27f;
}

glm::vec3 head_centre(const Rig& rig) {
  return rig.at("neck") + glm::vec3(0.0f, 0.14f, 0.01f) * rig_scale(rig);
}

// For limbs, torso and pelvis `inflate` widens the cross-section and leaves the length alone, so a
// garment still ends at its joints. Balls, hands and feet grow in every direction about their
// centre. Unpaired regions ignore `left`.
Part body_piece(const Rig& rig, Region region, bool left, const Figure& f, int material, float inflate) {
  const float k = rig_scale(rig);
  const float g = inflate;
  const glm::vec3 hips = rig.at("hips"), neck = rig.at("neck");
  auto joint = [&](const std::string& name) { return rig.find(name); };
  switch (region) {
    // Spans from 0.12 below the hip joint to 0.08 above it. The torso begins at 0.07, so the two
    // overlap by 0.01 and the waist shows no gap.
    case Region::Pelvis: {
      Shape s = place(frustum(glm::vec2(0.14f * f.bulk, 0.09f) * k * g,
                              glm::vec2(0.15f * f.bulk, 0.095f) * k * g, 0.2f * k),
                      pose(hips - glm::vec3(0.0f, 0.12f * k, 0.0f)));
      return {s, material, joint("hips")};
    }
    // The height is whatever remains between the waist and a point 0.01 below the neck joint, so
    // the torso stretches with the rig's own proportions. The neck piece starts 0.03 below that
    // joint and so reaches into it.
    case Region::Torso: {
      const float waist = f.female ? 0.12f : 0.14f;
      const float chest = f.female ? 0.16f : 0.19f;
      const float bottom = hips.y + 0.07f * k;
      Shape s = place(frustum(glm::vec2(waist * f.bulk, 0.09f) * k * g,
                              glm::vec2(chest * f.bulk, 0.105f) * k * g, neck.y - 0.01f * k - bottom),
                      pose({0.0f, bottom, 0.0f}));
      if (f.female) {
        for (const float x : {-0.06f, 0.06f}) {
          append(s, place(ball(3, 6, glm::vec3(0.055f) * k * g),
                          pose(glm::vec3(x * k, neck.y - 0.15f * k, 0.09f * k))));
        }
      }
      return {s, material, joint("spine_pivot")};
    }
    case Region::Neck:
      return {limb(neck - glm::vec3(0, 0.03f, 0) * k, neck + glm::vec3(0, 0.06f, 0) * k, 0.045f * k * g,
                   0.042f * k * g),
              material, joint("neck")};
    // The head size scales the ball about a fixed centre, so a larger head also reaches lower over
    // the neck.
    case Region::Head:
      return {place(ball(5, 8, glm::vec3(0.1f, 0.115f, 0.105f) * k * f.head * g), pose(head_centre(rig))),
              material, joint("neck")};
    // Placed at the arm joint but bound to the shoulder joint, where it covers the seam between
    // torso and upper arm.
    case Region::Shoulder:
      return {place(ball(3, 6, glm::vec3(0.065f) * k * g), pose(rig.at(sided("arm", left)))), material,
              joint(sided("shoulder", left))};
    case Region::UpperArm:
      return {limb(rig.at(sided("arm", left)), rig.at(sided("fore", left)), 0.05f * k * g, 0.045f * k * g),
              material, joint(sided("arm", left))};
    case Region::ForeArm:
      return {limb(rig.at(sided("fore", left)), rig.at(sided("hand", left)), 0.045f * k * g, 0.038f * k * g),
              material, joint(sided("fore", left))};
    // The box hangs from the wrist: its centre is 0.05 below the joint and its half height is
    // 0.05, so uninflated it starts exactly at the joint.
    case Region::Hand:
      return {centred_box(rig.at(sided("hand", left)) - glm::vec3(0, 0.05f, 0) * k,
                          glm::vec3(0.03f, 0.05f, 0.04f) * k * g),
              material, joint(sided("hand", left))};
    case Region::Thigh:
      return {limb(rig.at(leg_pivot(left)), rig.at(sided("shin", left)), 0.075f * k * g, 0.06f * k * g),
              material, joint(leg_pivot(left))};
    case Region::Shin:
      return {limb(rig.at(sided("shin", left)), rig.at(sided("foot", left)), 0.058f * k * g, 0.046f * k * g),
              material, joint(sided("shin", left))};
    // Centre and half height are both half the joint's height, which puts the sole on the ground:
    // a joint at 0.08 gives a box from 0 to 0.08. The forward shift of 0.04 leaves 0.14 for the
    // toes and 0.06 for the heel.
    case Region::Foot: {
      const glm::vec3 foot = rig.at(sided("foot", left));
      return {centred_box(glm::vec3(foot.x, foot.y * 0.5f, foot.z + 0.04f * k),
                          glm::vec3(0.05f * k * g, foot.y * 0.5f * g, 0.1f * k * g)),
              material, joint(sided("foot", left))};
    }
  }
  return {};
}

std::vector<Part> figure_parts(const Rig& rig, const Figure& figure, const Palette& p) {
  std::vector<Part> parts;
  auto add = [&](Region region, bool left, int material) {
    if (material >= 0) parts.push_back(body_piece(rig, region, left, figure, material));
  };
  // An unset region takes the skin material, so it is left out only when the skin is negative too.
  auto or_skin = [&](int material) { return material >= 0 ? material : p.skin; };
  add(Region::Head, true, p.skin);
  add(Region::Neck, true, p.skin);
  add(Region::Torso, true, or_skin(p.torso));
  add(Region::Pelvis, true, or_skin(p.pelvis));
  for (const bool left : {true, false}) {
    // The shoulder follows the torso's material and not the arm's, so a sleeveless top still
    // covers it.
    add(Region::Shoulder, left, or_skin(p.torso));
    add(Region::UpperArm, left, or_skin(p.upper_arm));
    add(Region::ForeArm, left, or_skin(p.fore_arm));
    add(Region::Hand, left, or_skin(p.hand));
    add(Region::Thigh, left, or_skin(p.thigh));
    add(Region::Shin, left, or_skin(p.shin));
    add(Region::Foot, left, or_skin(p.foot));
  }
  if (p.eyes >= 0) {
    // Head size enters both the eyes' size and their offset, keeping them on the surface: they
    // reach 0.107 forward where the head ball ends at 0.105.
    const float k = rig_scale(rig) * figure.head;
    for (const float x : {-0.035f, 0.035f}) {
      parts.push_back({place(box(glm::vec3(0.014f, 0.012f, 0.01f) * k),
                             pose(head_centre(rig) + glm::vec3(x, 0.015f, 0.097f) * k)),
                       p.eyes, rig.find("neck")});
    }
  }
  return parts;
}

// Every style is bound to the neck joint, as the head is. No figure is passed in, so hair fits a
// head size of 1.
std::vector<Part> hair_parts(const Rig& rig, const std::string& style, int material) {
  const float k = rig_scale(rig);
  const glm::vec3 head = head_centre(rig);
  const int neck = rig.find("neck");
  std::vector<Part> parts;
  auto add = [&](Shape shape) { parts.push_back({std::move(shape), material, neck}); };
  auto at = [&](glm::vec3 offset, glm::vec3 euler = glm::vec3(0.0f)) {
    return pose(head + offset * k, euler);
  };
  // The cap is a ball moved up and back from the head. At thickness 0.012 it rises to 0.142
  // against the head's 0.115, but reaches only 0.094 forward against 0.105, which leaves the face
  // free.
  auto cap = [&](float thickness) {
    add(place(ball(4, 8, glm::vec3(0.1f + thickness, 0.1f + thickness, 0.1f + thickness) * k),
              at({0, 0.03f, -0.018f})));
  };
  if (style == "hair_long") {
    cap(0.012f);
    add(place(box(glm::vec3(0.1f, 0.17f, 0.035f) * k), at({0, -0.1f, -0.075f})));
  } else if (style == "hair_buns") {
    cap(0.01f);
    for (const float x : {-0.09f, 0.09f})
      add(place(ball(3, 6, glm::vec3(0.045f) * k), at({x, 0.07f, -0.04f})));
  } else if (style == "hair_buzzed") {
    cap(0.004f);
  } else if (style == "hair_buzzed_f") {
    cap(0.006f);
    add(place(box(glm::vec3(0.095f, 0.06f, 0.03f) * k), at({0, -0.04f, -0.08f})));
  } else if (style == "hair_simple_parted") {
    cap(0.01f);
    add(place(box(glm::vec3(0.06f, 0.025f, 0.03f) * k), at({0.03f, 0.08f, 0.07f}, {0.0f, 0.0f, -0.2f})));
  } else if (style == "brows_regular" || style == "brows_female") {
    const bool female = style == "brows_female";
    for (const float x : {-0.036f, 0.036f}) {
      // The opposite roll on each side mirrors the brows, lowering both outer ends.
      add(place(box(glm::vec3(0.022f, female ? 0.005f : 0.009f, 0.008f) * k),
                at({x, 0.045f, 0.1f}, {0.0f, 0.0f, x > 0 ? -0.15f : 0.15f})));
    }
  } else if (style == "beard") {
    add(place(frustum(glm::vec2(0.03f, 0.03f) * k, glm::vec2(0.085f, 0.06f) * k, 0.11f * k),
              pose(head + glm::vec3(0.0f, -0.15f, 0.05f) * k)));
  }
  return parts;
}

Shape in_joint_space(const Rig& rig, const std::string& joint, Shape shape) {
  const int index = rig.find(joint);
  // Undoes the joint's rest transform, so that hanging the shape under the joint brings it back to
  // where it was modelled. An unknown joint leaves the shape unchanged.
  return index < 0 ? shape : place(std::move(shape), glm::inverse(rig.global(index)));
}

// The order matters: materials go in first, in list order, because parts refer to them by
// position; the rig comes before the mesh, which needs its skin, and before `extra` and the clips,
// which need its nodes.
std::vector<uint8_t> skinned_glb(const Rig& rig, const std::vector<Material>& materials,
                                 const std::vector<Part>& parts, const std::string& mesh,
                                 const std::vector<ClipDef>& clips,
                                 const std::function<void(Document&, const RigNodes&)>& extra) {
  Document document;
  for (const Material& material : materials)
    document.add_material(material);
  const RigNodes nodes = add_rig(document, rig, true);
  // Without parts the document still gets its rig, but no mesh node.
  if (!parts.empty()) {
    const int node = document.add_node(mesh, -1);
    document.attach_mesh(node, document.add_mesh(mesh, parts, true), nodes.skin);
  }
  // Calling an empty std::function throws, so the default argument has to be tested for.
  if (extra) extra(document, nodes);
  for (const ClipDef& clip : clips)
    add_clip(document, rig, nodes, clip);
  return document.glb();
}

}  // namespace assetgen
