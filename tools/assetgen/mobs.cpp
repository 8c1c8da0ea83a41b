// The twelve mob kinds: humanoid rigs of their own size, each with a silhouette and colours of its own.

#include <functional>

#include "tools/assetgen/assetgen.hpp"
#include "tools/assetgen/humanoid.hpp"

namespace assetgen {

namespace {

// The entries in mob_looks fill this struct by position, so member order and table order must
// change together. The four colours share one type, so swapping them still compiles and merely
// recolours the mob.
struct MobLook {
  const char* name;
  Build build;
  Figure figure;
  glm::vec4 skin, body, legs, eyes;
  float weight;  // heavier mobs move slower
  // Extra pieces: (rig, material ids skin/body/legs/eyes/extra, parts)
  std::function<void(const Rig&, std::vector<Part>&)> extras;
  glm::vec4 extra = glm::vec4(1.0f);
};

// These values are positions in the materials list built by generate_mobs. A reordered or added
// slot needs the same change there, or parts pick up another part's colour.
enum Slot { SKIN = 0, BODY = 1, LEGS = 2, EYES = 3, EXTRA = 4 };

// The offset is given in unscaled units and multiplied by rig_scale here, but the shape is used as
// passed, so callers scale its dimensions themselves. The piece is tied to the neck joint and
// therefore follows the head.
Part at_head(const Rig& rig, Shape shape, glm::vec3 offset, int material, glm::vec3 euler = {}) {
  return {place(std::move(shape), pose(head_centre(rig) + offset * rig_scale(rig), euler)), material,
          rig.find("neck")};
}

// Takes an unscaled length and applies the rig's scale itself; a caller that multiplied by
// rig_scale first would scale it twice. Both the x offset and the turn about z depend on side,
// which makes the pair mirror images.
void horns(const Rig& rig, std::vector<Part>& parts, float length, int material) {
  const float k = rig_scale(rig);
  for (const float side : {1.0f, -1.0f}) {
    parts.push_back(at_head(rig, cone(5, 0.035f * k, length * k), {0.08f * side, 0.08f, 0.0f}, material,
                            {0.0f, 0.0f, -side * 1.0f}));
  }
}

void robe(const Rig& rig, std::vector<Part>& parts, int material, float flare) {
  const float k = rig_scale(rig);
  const glm::vec3 hip = rig.at("hips");
  parts.push_back(
      {place(frustum(glm::vec2(0.2f, 0.15f) * k * flare, glm::vec2(0.16f, 0.11f) * k, hip.y - 0.05f * k),
             pose(glm::vec3(0.0f, 0.02f * k, 0.0f))),
       material, rig.find("hips")});
}

std::vector<MobLook> mob_looks() {
  return {
      {"skeleton",
       {1.5f, 0.9f},
       {0.6f, 0.95f, false},
       srgb(0.9f, 0.88f, 0.8f),
       srgb(0.85f, 0.83f, 0.75f),
       srgb(0.85f, 0.83f, 0.75f),
       srgb(0.05f, 0.05f, 0.05f),
       0.9f,
       [](const Rig& rig, std::vector<Part>& parts) {
         const float k = rig_scale(rig);
         // Four ribs, 0.08, 0.14, 0.20 and 0.26 below the neck before scaling. They are placed
         // from the neck but tied to spine_pivot, so they move with the chest and not with the
         // head.
         for (int i = 0; i < 4; ++i) {
           parts.push_back({place(box(glm::vec3(0.16f, 0.012f, 0.1f) * k),
                                  pose(rig.at("neck") - glm::vec3(0, 0.08f + 0.06f * i, -0.01f) * k)),
                            EXTRA, rig.find("spine_pivot")});
         }
       },
       srgb(0.95f, 0.93f, 0.86f)},
      {"goblin",
       {0.95f, 1.1f},
       {1.0f, 1.35f, false},
       srgb(0.35f, 0.65f, 0.25f),
       srgb(0.45f, 0.32f, 0.18f),
       srgb(0.35f, 0.65f, 0.25f),
       srgb(0.95f, 0.85f, 0.1f),
       0.7f,
       [](const Rig& rig, std::vector<Part>& parts) {
         const float k = rig_scale(rig);
         for (const float side : {1.0f, -1.0f}) {
           parts.push_back(at_head(rig, cone(4, 0.04f, 0.16f * k), {0.1f * side, 0.02f, 0.0f}, SKIN,
                                   {0, 0, -side * 1.35f}));
         }
         // A turn of 1.57 radians about x is a quarter circle, taking the cone's long axis from y
         // to z so that the nose sticks out from the face.
         parts.push_back(
             at_head(rig, cone(4, 0.025f * k, 0.08f * k), {0.0f, -0.01f, 0.12f}, EXTRA, {1.57f, 0, 0}));
       },
       srgb(0.28f, 0.52f, 0.2f)},
      {"orc",
       {1.7f, 1.2f},
       {1.3f, 1.0f, false},
       srgb(0.3f, 0.45f, 0.2f),
       srgb(0.4f, 0.28f, 0.18f),
       srgb(0.3f, 0.22f, 0.15f),
       srgb(0.9f, 0.15f, 0.1f),
       1.1f,
       [](const Rig& rig, std::vector<Part>& parts) {
         const float k = rig_scale(rig);
         for (const float side : {1.0f, -1.0f}) {
           parts.push_back(
               at_head(rig, cone(4, 0.018f * k, 0.06f * k), {0.04f * side, -0.07f, 0.09f}, EXTRA));
           // The pad is centred just above the arm joint but tied to the shoulder, the arm's
           // parent, so it stays in place when the arm swings. Positive side means left, matching
           // the positive x that humanoid_rig gives its "_l" joints.
           parts.push_back({place(ball(3, 6, glm::vec3(0.09f, 0.06f, 0.09f) * k),
                                  pose(rig.at(side > 0 ? "arm_l" : "arm_r") + glm::vec3(0, 0.03f, 0) * k)),
                            BODY, rig.find(side > 0 ? "shoulder_l" : "shoulder_r")});
         }
       },
       srgb(0.95f, 0.92f, 0.8f)},
      {"ghoul",
       {1.45f, 0.95f},
       {0.8f, 1.05f, false},
       srgb(0.55f, 0.62f, 0.6f),
       srgb(0.3f, 0.28f, 0.25f),
       srgb(0.55f, 0.62f, 0.6f),
       srgb(0.7f, 1.0f, 0.3f),
       0.9f,
       [](const Rig& rig, std::vector<Part>& parts) {
         const float k = rig_scale(rig);
         for (const bool left : {true, false}) {
           const std::string hand = left ? "hand_l" : "hand_r";
           // Three claws a hand, spread along z around the hand joint. The vector is subtracted,
           // so -dz in it moves the claw by +dz, and the half turn of 3.14 about x points the
           // cones the other way along y.
           for (const float dz : {-0.025f, 0.0f, 0.025f}) {
             parts.push_back({place(cone(3, 0.01f * k, 0.08f * k),
                                    pose(rig.at(hand) - glm::vec3(0, 0.09f, -dz) * k, {3.14f, 0, 0})),
                              EXTRA, rig.find(hand)});
           }
         }
       },
       srgb(0.2f, 0.18f, 0.15f)},
      {"troll",
       {2.3f, 1.3f},
       {1.5f, 0.9f, false},
       srgb(0.45f, 0.5f, 0.35f),
       srgb(0.4f, 0.3f, 0.2f),
       srgb(0.45f, 0.5f, 0.35f),
       srgb(0.95f, 0.6f, 0.1f),
       1.5f,
       [](const Rig& rig, std::vector<Part>& parts) {
         const float k = rig_scale(rig);
         parts.push_back(
             at_head(rig, ball(3, 6, glm::vec3(0.035f, 0.05f, 0.05f) * k), {0.0f, -0.01f, 0.11f}, SKIN));
         // The tusks sit at z 0.08, behind the nose at 0.11, and lower on the face, so the two
         // shapes stay apart.
         for (const float side : {1.0f, -1.0f}) {
           parts.push_back(at_head(rig, cone(4, 0.02f * k, 0.07f * k), {0.05f * side, -0.08f, 0.08f}, EXTRA));
         }
       },
       srgb(0.9f, 0.88f, 0.75f)},
      {"golem",
       {2.0f, 1.35f},
       {1.8f, 0.8f, false},
       srgb(0.5f, 0.48f, 0.45f),
       srgb(0.42f, 0.4f, 0.38f),
       srgb(0.38f, 0.36f, 0.34f),
       srgb(0.3f, 0.8f, 1.0f),
       1.6f,
       [](const Rig& rig, std::vector<Part>& parts) {
         const float k = rig_scale(rig);
         for (const float side : {1.0f, -1.0f}) {
           // The shoulder rock is tied to the shoulder and the fist rock below to the hand, so the
           // fist follows the whole arm while the upper rock ignores the arm's swing. Both sides
           // use the same tilt angles, so the rocks are not mirrored.
           parts.push_back({place(box(glm::vec3(0.1f, 0.08f, 0.1f) * k),
                                  pose(rig.at(side > 0 ? "arm_l" : "arm_r") + glm::vec3(0, 0.05f, 0) * k,
                                       {0.3f, 0.4f, 0.2f})),
                            EXTRA, rig.find(side > 0 ? "shoulder_l" : "shoulder_r")});
           parts.push_back({place(box(glm::vec3(0.07f, 0.07f, 0.07f) * k),
                                  pose(rig.at(side > 0 ? "hand_l" : "hand_r") - glm::vec3(0, 0.06f, 0) * k,
                                       {0.2f, 0.5f, 0.1f})),
                            EXTRA, rig.find(side > 0 ? "hand_l" : "hand_r")});
         }
       },
       srgb(0.35f, 0.55f, 0.3f)},
      {"banshee",
       {1.6f, 0.9f},
       {0.75f, 0.95f, true},
       srgb(0.8f, 0.92f, 1.0f, 0.6f),
       srgb(0.65f, 0.8f, 0.95f, 0.55f),
       srgb(0.65f, 0.8f, 0.95f, 0.35f),
       srgb(0.1f, 0.2f, 0.4f),
       0.8f,
       [](const Rig& rig, std::vector<Part>& parts) {
         // The robe takes the body colour, whose fourth component of 0.55 is higher than the 0.35
         // of the legs inside it.
         robe(rig, parts, BODY, 1.3f);
         std::vector<Part> hair = hair_parts(rig, "hair_long", EXTRA);
         parts.insert(parts.end(), hair.begin(), hair.end());
       },
       srgb(0.95f, 0.97f, 1.0f, 0.7f)},
      {"shadowstalker",
       {1.65f, 0.95f},
       {0.7f, 0.9f, false},
       srgb(0.12f, 0.08f, 0.18f),
       srgb(0.18f, 0.1f, 0.25f),
       srgb(0.12f, 0.08f, 0.18f),
       srgb(1.0f, 0.1f, 0.1f),
       0.8f,
       [](const Rig& rig, std::vector<Part>& parts) {
         const float k = rig_scale(rig);
         for (const bool left : {true, false}) {
           const std::string hand = left ? "hand_l" : "hand_r";
           // One long spike a hand, 0.22 against the 0.08 of the ghoul's claws, turned by the same
           // half circle about x.
           parts.push_back({place(cone(3, 0.02f * k, 0.22f * k),
                                  pose(rig.at(hand) - glm::vec3(0, 0.08f, 0) * k, {3.14f, 0, 0})),
                            EXTRA, rig.find(hand)});
         }
         // The hood is set back by 0.04 and turned by -0.5 radians about x, which leans its y axis
         // towards -z, the back of the head. It uses the body colour so that it reads as part of
         // the clothing.
         parts.push_back(
             at_head(rig, cone(5, 0.09f * k, 0.2f * k), {0.0f, 0.06f, -0.04f}, BODY, {-0.5f, 0, 0}));
       },
       srgb(0.75f, 0.7f, 0.8f)},
      {"minotaur",
       {2.1f, 1.25f},
       {1.4f, 1.2f, false},
       srgb(0.45f, 0.28f, 0.15f),
       srgb(0.45f, 0.28f, 0.15f),
       srgb(0.3f, 0.2f, 0.12f),
       srgb(0.9f, 0.2f, 0.1f),
       1.3f,
       [](const Rig& rig, std::vector<Part>& parts) {
         // Nearly twice the 0.12 used for the deathknight, and larger still once horns applies
         // this taller rig's scale.
         horns(rig, parts, 0.22f, EXTRA);
         parts.push_back(
             at_head(rig, box(glm::vec3(0.06f, 0.05f, 0.06f) * rig_scale(rig)), {0.0f, -0.04f, 0.1f}, SKIN));
       },
       srgb(0.92f, 0.88f, 0.75f)},
      {"deathknight",
       {1.85f, 1.1f},
       {1.2f, 1.0f, false},
       srgb(0.2f, 0.2f, 0.24f),
       srgb(0.15f, 0.15f, 0.18f),
       srgb(0.12f, 0.12f, 0.15f),
       srgb(1.0f, 0.15f, 0.1f),
       1.1f,
       [](const Rig& rig, std::vector<Part>& parts) {
         const float k = rig_scale(rig);
         horns(rig, parts, 0.12f, EXTRA);
         // The cape hangs 0.13 behind the neck, since +z is the front, and is tied to spine_pivot
         // so that turning the head does not drag it along.
         parts.push_back({place(box(glm::vec3(0.18f, 0.3f, 0.01f) * k),
                                pose(rig.at("neck") - glm::vec3(0, 0.35f, 0.13f) * k, {0.12f, 0, 0})),
                          EXTRA, rig.find("spine_pivot")});
         for (const float side : {1.0f, -1.0f}) {
           // Placed at the arm joint but tied to the shoulder, so the spikes hold still while the
           // arms swing.
           parts.push_back({place(cone(4, 0.09f * k, 0.12f * k), pose(rig.at(side > 0 ? "arm_l" : "arm_r"))),
                            BODY, rig.find(side > 0 ? "shoulder_l" : "shoulder_r")});
         }
       },
       srgb(0.5f, 0.05f, 0.08f)},
      {"frostgiant",
       {3.0f, 1.3f},
       {1.5f, 0.95f, false},
       srgb(0.6f, 0.78f, 0.95f),
       srgb(0.85f, 0.88f, 0.92f),
       srgb(0.35f, 0.45f, 0.6f),
       srgb(0.2f, 0.5f, 1.0f),
       1.8f,
       [](const Rig& rig, std::vector<Part>& parts) {
         // Beard and hair share the EXTRA slot, so one near-white colour covers both and they
         // cannot be tinted separately.
         std::vector<Part> beard = hair_parts(rig, "beard", EXTRA);
         parts.insert(parts.end(), beard.begin(), beard.end());
         std::vector<Part> hair = hair_parts(rig, "hair_long", EXTRA);
         parts.insert(parts.end(), hair.begin(), hair.end());
       },
       srgb(0.97f, 0.98f, 1.0f)},
      {"lich",
       {1.75f, 0.95f},
       {0.75f, 0.95f, false},
       srgb(0.88f, 0.86f, 0.75f),
       srgb(0.35f, 0.15f, 0.45f),
       srgb(0.3f, 0.12f, 0.4f),
       srgb(0.3f, 1.0f, 0.6f),
       1.0f,
       [](const Rig& rig, std::vector<Part>& parts) {
         const float k = rig_scale(rig);
         robe(rig, parts, BODY, 1.2f);
         // Five crown points evenly spaced on a circle of radius 0.08, one every 72 degrees. For i
         // = 1 the angle is about 1.257, giving x 0.025 and z 0.076 before at_head scales the
         // offset.
         for (int i = 0; i < 5; ++i) {
           const float a = 6.2832f * static_cast<float>(i) / 5.0f;
           parts.push_back(at_head(rig, cone(4, 0.02f * k, 0.08f * k),
                                   {0.08f * std::cos(a), 0.1f, 0.08f * std::sin(a)}, EXTRA));
         }
         // The band is centred 0.02 below the points' offset and is wider than their circle, 0.1
         // against 0.08, so it joins the separate cones into one crown.
         parts.push_back(at_head(rig, prism(8, 0.1f * k, 0.1f * k, 0.03f * k), {0.0f, 0.08f, 0.0f}, EXTRA));
       },
       srgb(0.95f, 0.78f, 0.2f)},
  };
}

}  // namespace

// Turns each table entry into one model: build the rig, list the materials, make the base figure,
// add the extras, then write the file. The result of write is not checked here because Output
// counts failures itself, so one failed mob does not stop the others.
void generate_mobs(Output& out) {
  for (const MobLook& look : mob_looks()) {
    const std::string name = look.name;
    const Rig rig = humanoid_rig(look.build);
    // The order must follow Slot, because parts refer to materials by index. The mob's name goes
    // into each material name, which keeps them distinct between models.
    const std::vector<Material> materials = {{"M_" + name + "_skin", look.skin},
                                             {"M_" + name + "_body", look.body},
                                             {"M_" + name + "_legs", look.legs},
                                             {"M_" + name + "_eyes", look.eyes, 0.0f, 0.6f},
                                             {"M_" + name + "_detail", look.extra}};
    Palette palette;
    palette.skin = SKIN;
    palette.eyes = EYES;
    palette.torso = BODY;
    palette.pelvis = LEGS;
    palette.thigh = LEGS;
    // Three mobs show bare shins in the skin colour; the others carry the leg colour down to the
    // foot. The choice is made by name, so renaming one of the three in the table silently changes
    // its shins.
    palette.shin = name == "skeleton" || name == "goblin" || name == "banshee" ? SKIN : LEGS;
    palette.foot = LEGS;
    std::vector<Part> parts = figure_parts(rig, look.figure, palette);
    // Every entry must supply extras, since calling an empty std::function throws. The pieces are
    // appended to the base figure's parts and share its rig and materials.
    look.extras(rig, parts);
    out.write("models/" + name + ".glb", skinned_glb(rig, materials, parts, name, mob_clips(look.weight)));
  }
}

}  // namespace assetgen
