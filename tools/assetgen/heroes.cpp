// Hero bodies: one rig for every class and body type, told apart by clothes and colours.

#include <numbers>

#include "tools/assetgen/assetgen.hpp"
#include "tools/assetgen/humanoid.hpp"

namespace assetgen {

namespace {

// Builds every playable body from one shared rig and writes each as a skinned binary glTF, plus
// one mesh-free file holding the animation clips. For each body, write_hero first gets a material
// list together with a record of list positions, then builds geometry tagged with those positions,
// and last hands both to skinned_glb. The record and the list must come from the same call,
// because a part knows its material only by number. The shield takes a separate path: it is added
// by a callback once the joint nodes exist, so it stays a set of separate nodes and not part of
// the skinned mesh.
enum class HeroClass { Plain, Warrior, Rogue, Priest };

struct HeroMaterials {
  int skin, hair, eyes, top, bottom, boots, accent, metal;
};

// Gives two results that belong together: the returned list and, through `m`, the position of each
// role in it. Skin, hair and eyes take 0 to 2 and the five clothing roles take 3 to 7 for every
// class, so the classes differ only in names and colours.
std::vector<Material> hero_materials(HeroClass kind, bool female, HeroMaterials& m) {
  std::vector<Material> list;
  auto add = [&](Material material) {
    list.push_back(std::move(material));
    // The position of the entry just pushed: after the first push the size is 1, so skin gets 0.
    return static_cast<int>(list.size()) - 1;
  };
  m.skin = add({"MI_Superhero_Skin", srgb(0.93f, 0.78f, 0.66f)});
  m.hair = add({female ? "MI_Hair_Long" : "MI_Hair_Short", srgb(0.62f, 0.5f, 0.38f)});
  m.eyes = add({"M_Eyes", srgb(0.08f, 0.08f, 0.1f)});
  switch (kind) {
    case HeroClass::Plain:
      m.top = add({"M_Shirt", srgb(0.45f, 0.55f, 0.7f)});
      m.bottom = add({"M_Trousers", srgb(0.3f, 0.3f, 0.35f)});
      m.boots = add({"M_Shoes", srgb(0.3f, 0.2f, 0.12f)});
      m.accent = add({"M_Belt", srgb(0.4f, 0.28f, 0.15f)});
      m.metal = add({"M_Buckle", srgb(0.7f, 0.7f, 0.72f), 0.8f, 0.4f});
      break;
    case HeroClass::Warrior:
      m.top = add({"M_Warrior_Tunic", srgb(0.7f, 0.12f, 0.1f)});
      m.bottom = add({"M_Warrior_Breeches", srgb(0.35f, 0.25f, 0.18f)});
      m.boots = add({"M_Warrior_Boots", srgb(0.25f, 0.17f, 0.1f)});
      m.accent = add({"M_Warrior_Wood", srgb(0.55f, 0.36f, 0.18f)});
      m.metal = add({"M_Warrior_Steel", srgb(0.72f, 0.74f, 0.78f), 0.85f, 0.35f});
      break;
    case HeroClass::Rogue:
      m.top = add({"M_Rogue_Leather", srgb(0.16f, 0.3f, 0.18f)});
      m.bottom = add({"M_Rogue_Trousers", srgb(0.12f, 0.12f, 0.14f)});
      m.boots = add({"M_Rogue_Boots", srgb(0.1f, 0.08f, 0.07f)});
      m.accent = add({"M_Rogue_Hood", srgb(0.1f, 0.18f, 0.12f)});
      m.metal = add({"M_Rogue_Buckle", srgb(0.6f, 0.6f, 0.62f), 0.8f, 0.4f});
      break;
    case HeroClass::Priest:
      m.top = add({"M_Priest_Robe", srgb(0.95f, 0.94f, 0.88f)});
      m.bottom = add({"M_Priest_Underrobe", srgb(0.8f, 0.78f, 0.7f)});
      m.boots = add({"M_Priest_Sandals", srgb(0.55f, 0.4f, 0.25f)});
      m.accent = add({"M_Priest_Sash", srgb(0.2f, 0.35f, 0.8f)});
      m.metal = add({"M_Priest_Gold", srgb(0.95f, 0.75f, 0.2f), 0.9f, 0.35f});
      break;
  }
  return list;
}

// Starts from the plain figure and lays the class's extra pieces over it. All shapes are in model
// space, and each is bound to one joint that carries it rigidly.
std::vector<Part> hero_parts(const Rig& rig, HeroClass kind, bool female, const HeroMaterials& m) {
  const Figure figure{female ? 0.88f : 1.0f, 1.0f, female};
  Palette palette;
  palette.skin = m.skin;
  palette.eyes = m.eyes;
  palette.torso = m.top;
  palette.pelvis = m.bottom;
  palette.upper_arm = m.top;
  palette.thigh = m.bottom;
  palette.shin = m.bottom;
  palette.foot = m.boots;
  // Regions left unset in the palette fall back to skin, so forearms are bare except under the
  // priest's sleeves, and hands are bare except for the rogue, whose gloves reuse the boot
  // material.
  if (kind == HeroClass::Priest) palette.fore_arm = m.top;
  if (kind == HeroClass::Rogue) palette.hand = m.boots;
  std::vector<Part> parts = figure_parts(rig, figure, palette);
  std::vector<Part> hair = hair_parts(rig, female ? "hair_long" : "hair_simple_parted", m.hair);
  parts.insert(parts.end(), hair.begin(), hair.end());

  // Sizes below are written for a rig whose neck is 1.27 high; multiplying by `k` fits them to the
  // real rig.
  const float k = rig_scale(rig);
  const int hips = rig.find("hips"), spine = rig.find("spine_pivot"), neck = rig.find("neck");
  const glm::vec3 hip = rig.at("hips");
  // A belt marks the waist on everyone.
  parts.push_back({place(frustum(glm::vec2(0.155f, 0.1f) * k * figure.bulk,
                                 glm::vec2(0.155f, 0.1f) * k * figure.bulk, 0.05f * k),
                         pose(hip + glm::vec3(0, 0.04f, 0) * k)),
                   m.accent, hips});
  // The buckle follows the belt's front, which moves with the bulk. At bulk 1 the belt ends at z =
  // 0.1 and the buckle spans 0.095 to 0.115, so its back is sunk into the belt and no gap shows.
  // At bulk 0.88 both move back by 0.012.
  parts.push_back({place(box(glm::vec3(0.035f, 0.025f, 0.01f) * k),
                         pose(hip + glm::vec3(0, 0.065f, 0.1f * figure.bulk + 0.005f) * k)),
                   m.metal, hips});
  switch (kind) {
    case HeroClass::Plain:
      break;
    case HeroClass::Warrior:
      parts.push_back({place(box(glm::vec3(0.15f * figure.bulk, 0.13f, 0.03f) * k),
                             pose(rig.at("neck") + glm::vec3(0, -0.17f, 0.1f) * k)),
                       m.metal, spine});
      // Each pad sits at the arm joint but is bound to the shoulder joint, the same pairing
      // body_piece uses for the shoulder ball beneath it, so the two move together.
      for (const bool left : {true, false}) {
        const glm::vec3 arm = rig.at(left ? "arm_l" : "arm_r");
        parts.push_back(
            {place(ball(3, 6, glm::vec3(0.085f, 0.06f, 0.085f) * k), pose(arm + glm::vec3(0, 0.03f, 0) * k)),
             m.metal, rig.find(left ? "shoulder_l" : "shoulder_r")});
      }
      break;
    case HeroClass::Rogue: {
      // Hood over the head and a scarf over the mouth: the face shows only its eyes.
      parts.push_back({place(ball(4, 8, glm::vec3(0.118f, 0.13f, 0.12f) * k),
                             pose(head_centre(rig) + glm::vec3(0, 0.02f, -0.02f) * k)),
                       m.accent, neck});
      // The scarf covers heights from 0.09 to 0.02 below the head centre. The eyes start 0.003
      // above that centre, so they stay visible, and the scarf's front at 0.115 clears the head's
      // 0.105.
      parts.push_back({place(box(glm::vec3(0.09f, 0.035f, 0.04f) * k),
                             pose(head_centre(rig) + glm::vec3(0, -0.055f, 0.075f) * k)),
                       m.accent, neck});
      parts.push_back({place(box(glm::vec3(0.03f, 0.08f, 0.02f) * k),
                             pose(hip + glm::vec3(-0.12f, -0.04f, 0.08f) * k, {0, 0, 0.3f})),
                       m.metal, hips});
      break;
    }
    // The skirt starts 0.06 above the ground and is hip height less 0.08 tall, so its top lies
    // 0.02 below the hip joint, inside the pelvis piece. Only the upper end follows the bulk; the
    // hem is equally wide for both body types. Being bound to the hips alone, it does not bend
    // with the legs.
    case HeroClass::Priest: {
      // The robe's skirt falls from the belt to the ankles.
      parts.push_back({place(frustum(glm::vec2(0.24f, 0.17f) * k, glm::vec2(0.16f, 0.11f) * k * figure.bulk,
                                     hip.y - 0.08f * k),
                             pose(glm::vec3(0.0f, 0.06f * k, 0.0f))),
                       m.top, hips});
      parts.push_back({place(box(glm::vec3(0.035f, 0.06f, 0.01f) * k),
                             pose(rig.at("neck") + glm::vec3(0, -0.16f, 0.11f) * k)),
                       m.metal, spine});
      // The crossbar lies 0.001 further forward than the upright, so their front faces do not
      // share a plane and flicker where they cross.
      parts.push_back({place(box(glm::vec3(0.06f, 0.015f, 0.01f) * k),
                             pose(rig.at("neck") + glm::vec3(0, -0.14f, 0.111f) * k)),
                       m.metal, spine});
      break;
    }
  }
  return parts;
}

// The warrior's round shield, as three rigid nodes under the left hand that the game can hide.
void add_shield(Document& document, const Rig& rig, const RigNodes& nodes, const HeroMaterials& m) {
  const float k = rig_scale(rig);
  const glm::vec3 centre = rig.at("fore_l") + glm::vec3(0.09f, -0.08f, 0.04f) * k;
  // A quarter turn about Z sends the prism's +Y axis to +X, so the flat of the shield faces
  // sideways. The other pieces multiply their offsets after `facing`, which makes their Y the
  // shield's thickness.
  const glm::mat4 facing = pose(centre, {0.0f, 0.0f, -std::numbers::pi_v<float> / 2.0f});
  const int hand = nodes.joints[rig.find("hand_l")];
  auto node = [&](const char* name, Shape shape, int material) {
    // The node hangs under the hand, so its vertices must be relative to that joint;
    // in_joint_space converts them from the model space they were built in.
    const int id = document.add_node(name, hand);
    document.attach_mesh(
        id, document.add_mesh(name, {{in_joint_space(rig, "hand_l", std::move(shape)), material, 0}}, false));
  };
  node("shield", place(prism(10, 0.2f * k, 0.2f * k, 0.03f * k), facing), m.accent);
  // The rim is 0.015 wider than the disc but spans -0.005 to 0.015 of its 0 to 0.03 thickness, so
  // from the front it shows only as a ring around the edge.
  node("shield_rim", place(prism(10, 0.215f * k, 0.215f * k, 0.02f * k), facing * pose({0, -0.005f * k, 0})),
       m.metal);
  node("shield_boss", place(ball(3, 8, glm::vec3(0.06f * k)), facing * pose({0, 0.03f * k, 0})), m.metal);
}

void write_hero(Output& out, const std::string& name, HeroClass kind, bool female) {
  const Rig rig = hero_rig();
  HeroMaterials m{};
  const std::vector<Material> materials = hero_materials(kind, female, m);
  const std::vector<Part> parts = hero_parts(rig, kind, female, m);
  // Called inside skinned_glb before it returns, so capturing these locals by reference holds.
  auto extra = [&](Document& document, const RigNodes& nodes) {
    if (kind == HeroClass::Warrior) add_shield(document, rig, nodes, m);
  };
  // The empty clip list leaves the bodies without animation; the clips are written once, in
  // generate_heroes.
  out.write("models/" + name + ".glb", skinned_glb(rig, materials, parts, "body", {}, extra));
}

}  // namespace

void generate_heroes(Output& out) {
  write_hero(out, "player", HeroClass::Plain, false);
  write_hero(out, "body_warrior", HeroClass::Warrior, false);
  write_hero(out, "body_rogue", HeroClass::Rogue, false);
  write_hero(out, "body_priest", HeroClass::Priest, false);
  write_hero(out, "body_f_warrior", HeroClass::Warrior, true);
  write_hero(out, "body_f_rogue", HeroClass::Rogue, true);
  write_hero(out, "body_f_priest", HeroClass::Priest, true);
  // The same class and body type as body_rogue, and the next line the same as body_priest, so
  // these models are written under two names.
  write_hero(out, "rogue", HeroClass::Rogue, false);
  write_hero(out, "priest", HeroClass::Priest, false);

  // The clips are built on the same rig as the bodies, so joint names and rest poses agree. A
  // change to the rig affects this file and all bodies, which must then be generated together.
  const Rig rig = hero_rig();
  Document document;
  const RigNodes nodes = add_rig(document, rig, false);
  for (const ClipDef& clip : hero_clips())
    add_clip(document, rig, nodes, clip);
  out.write("models/anims.glb", document.glb());
}

}  // namespace assetgen
