// Models of the item catalogue: held items stand on their grip with the shaft along +Y; worn items carry one
// mesh node per mount, named by keyword and side, each placed so that the mount's grip puts it on the body.

#include <algorithm>
#include <cctype>
#include <numbers>

#include "shared/items.hpp"
#include "tools/assetgen/assetgen.hpp"
#include "tools/assetgen/humanoid.hpp"

namespace assetgen {

namespace {

// Builds one binary glTF per equippable item: a top node with one rigid mesh node for each place
// the item attaches. Held items are modelled around their grip at the origin and need no rig. Worn
// items reuse the body pieces of the hero rig, inflated to lie over the body, and on_mount then
// moves them into the frame of a bone and its grip, so that attaching them there puts them back
// where they were modelled. Parts name their material by position, so each model's material list
// and the numbers in its parts have to be changed together.
constexpr float PI = std::numbers::pi_v<float>;

// The bone and grip of each mount of the worn-equipment table (t, r as X-Y-Z angles, uniform s).
struct MountGrip {
  // Joint name, resolved with rig.find when a piece is placed.
  const char* bone;
  glm::vec3 t, r;
  float s;
};
// Rows are addressed by fixed numbers in the code below: 0 helmet, 1 torso, 2 and 3 pauldrons, 4
// cloak, 5 and 6 cuisses, 7 and 8 greaves, 9 belt, 10 and 11 boots, 12 and 13 gloves, 14 and 15
// bracers. A right side must directly follow its left, because `sides` finds it by adding one.
// Inserting or reordering rows would attach pieces to the wrong bones.
constexpr MountGrip MOUNTS[16] = {
    {"neck", {0.0f, 0.147f, 0.02f}, {-0.294f, 0.0f, 0.0f}, 0.45f},
    {"spine_pivot", {0.0f, -0.121f, -0.014f}, {0.226f, 0.0f, 0.0f}, 0.9f},
    {"arm_l", {-0.044f, 0.302f, 0.025f}, {0.03f, 0.0f, 1.571f}, 0.85f},
    {"arm_r", {0.044f, 0.302f, 0.025f}, {0.03f, 0.0f, -1.571f}, 0.85f},
    {"spine_pivot", {0.0f, -0.127f, 0.148f}, {0.226f, 0.0f, 0.0f}, 0.9f},
    {"leg_l_pivot", {0.14f, 0.211f, -0.026f}, {PI, 0.0f, 0.0f}, 0.85f},
    {"leg_r_pivot", {-0.14f, 0.211f, -0.026f}, {PI, 0.0f, 0.0f}, 0.85f},
    {"shin_l", {0.12f, 0.139f, -0.042f}, {3.029f, 0.0f, 0.0f}, 0.85f},
    {"shin_r", {-0.12f, 0.139f, -0.042f}, {3.029f, 0.0f, 0.0f}, 0.85f},
    {"hips", {0.0f, 0.016f, 0.087f}, {-0.286f, 0.0f, 0.0f}, 0.85f},
    {"foot_l", {0.103f, 0.059f, -0.045f}, {-2.036f, 0.0f, 0.0f}, 0.85f},
    {"foot_r", {-0.103f, 0.059f, -0.045f}, {-2.036f, 0.0f, 0.0f}, 0.85f},
    {"hand_l", {0.0f, 0.117f, 0.005f}, {0.0f, 0.0f, 1.571f}, 0.8f},
    {"hand_r", {0.0f, 0.117f, 0.005f}, {0.0f, 0.0f, -1.571f}, 0.8f},
    {"fore_l", {0.0f, 0.186f, -0.003f}, {-0.031f, 0.0f, 1.571f}, 0.8f},
    {"fore_r", {0.0f, 0.186f, -0.003f}, {-0.031f, 0.0f, -1.571f}, 0.8f},
};

std::string lower(std::string text) {
  // The lambda takes an unsigned char because tolower is undefined for negative values other than
  // EOF, which a plain char can hold.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// One step per four levels, held between 0 and 4 so that the five-entry colour tables can be
// indexed directly. Level 1 gives 0, level 10 gives 1 and level 40 gives 4.
int level_step(const shared::ItemDef& item) {
  return std::clamp(item.level / 4 - 1, 0, 4);
}

struct Node {
  std::string name;
  std::vector<Part> parts;  // parts' joints are unused: these meshes are rigid
};

// Materials are added before the meshes and in list order, so that a part's material number means
// its position in `materials`. Each node becomes a child of the single top node and carries one
// unskinned mesh.
std::vector<uint8_t> item_glb(const std::string& top, const std::vector<Material>& materials,
                              const std::vector<Node>& nodes) {
  Document document;
  for (const Material& material : materials)
    document.add_material(material);
  const int root = document.add_node(top, -1);
  for (const Node& node : nodes) {
    const int id = document.add_node(node.name, root);
    document.attach_mesh(id, document.add_mesh(node.name, node.parts, false));
  }
  return document.glb();
}

// --- held items
// ---------------------------------------------------------------------------------------------

glm::vec4 blade_colour(int step) {
  static const glm::vec4 COLOURS[5] = {srgb(0.55f, 0.55f, 0.57f), srgb(0.72f, 0.74f, 0.78f),
                                       srgb(0.6f, 0.75f, 0.95f), srgb(0.85f, 0.85f, 0.92f),
                                       srgb(0.95f, 0.8f, 0.35f)};
  // There is no range check here: `step` has to come from level_step.
  return COLOURS[step];
}

// Stacks the weapon along +Y around a grip centred on the origin. The handle spans -0.1 to 0.1,
// the guard 0.09 to 0.13, and the blade starts at 0.13, where the guard ends. For the sword, with
// length 0.72 and width 0.035, the blade ends at 0.85 and the point at 0.92. Materials 0, 1 and 2
// are metal, wood and trim in held_model's list.
std::vector<Part> blade_parts(float length, float width) {
  return {
      {place(prism(6, 0.022f, 0.02f, 0.2f), pose({0, -0.1f, 0})), 1, 0},
      {place(ball(2, 6, glm::vec3(0.035f)), pose({0, -0.11f, 0})), 2, 0},
      {place(box({width * 2.2f, 0.02f, 0.03f}), pose({0, 0.11f, 0})), 2, 0},
      {place(frustum({width, 0.008f}, {width * 0.8f, 0.006f}, length), pose({0, 0.13f, 0})), 0, 0},
      {place(cone(4, width * 0.8f, width * 2.0f),
             pose({0, 0.13f + length, 0}, {0, PI / 4, 0}, {1.0f, 1.0f, 0.15f})),
       0, 0},
  };
}

std::vector<uint8_t> held_model(const shared::ItemDef& item) {
  const int step = level_step(item);
  // The parts below use these positions: 0 metal, 1 wood, 2 trim, 3 gem. All four go into every
  // held model, though only the staff has a gem.
  const std::vector<Material> materials = {
      {"M_" + item.name + "_Metal", blade_colour(step), 0.85f, 0.35f},
      {"M_" + item.name + "_Wood", srgb(0.45f, 0.3f, 0.16f)},
      {"M_" + item.name + "_Trim", step >= 3 ? srgb(0.95f, 0.78f, 0.25f) : srgb(0.4f, 0.3f, 0.2f), 0.6f,
       0.5f},
      {"M_" + item.name + "_Gem", srgb(0.3f + 0.15f * step, 0.4f, 1.0f - 0.12f * step)}};
  // Tools are recognised by name before the hand kind is looked at, so their hand kind has no
  // influence on the shape.
  if (item.name == "Pickaxe_01" || item.name == "Axe_01") {
    const bool pick = item.name == "Pickaxe_01";
    std::vector<Part> parts = {{place(prism(6, 0.025f, 0.022f, 0.8f), pose({0, -0.12f, 0})), 1, 0}};
    if (pick) {
      // Each spike is turned a quarter turn less 0.25 radians from upright, once to each side. It
      // therefore points outwards and slightly up, rising about 0.06 over its length of 0.26.
      for (const float side : {1.0f, -1.0f}) {
        parts.push_back(
            {place(cone(4, 0.035f, 0.26f), pose({0, 0.6f, 0}, {0, 0, -side * (PI / 2 - 0.25f)})), 0, 0});
      }
    } else {
      parts.push_back({place(frustum({0.02f, 0.04f}, {0.02f, 0.11f}, 0.16f),
                             pose({0.02f, 0.6f, 0}, {0, 0, -PI / 2}, {1, 1, 1})),
                       0, 0});
    }
    return item_glb(item.name, materials, {{pick ? "pickaxe" : "axe", parts}});
  }
  // A held item without a hand kind is modelled as a sword.
  switch (item.hand.value_or(shared::HandKind::Sword)) {
    case shared::HandKind::Sword:
      return item_glb(item.name, materials, {{"sword", blade_parts(0.72f, 0.035f)}});
    case shared::HandKind::Dagger:
      return item_glb(item.name, materials, {{"dagger", blade_parts(0.3f, 0.028f)}});
    case shared::HandKind::Staff: {
      // The orb grows with the step, and its centre rises by the same amount, so its underside
      // stays at 1.17, just above the shaft's end at 1.15. At step 4 the radius is 0.11 and the
      // centre 1.28.
      std::vector<Part> parts = {
          {place(prism(6, 0.022f, 0.028f, 1.7f), pose({0, -0.55f, 0})), 1, 0},
          {place(prism(6, 0.04f, 0.04f, 0.06f), pose({0, 1.1f, 0})), 2, 0},
          {place(ball(3, 6, glm::vec3(0.07f + 0.01f * step)), pose({0, 1.24f + 0.01f * step, 0})), 3, 0}};
      // Three prongs stand 120 degrees apart on a circle of radius 0.05. The two tilt angles are
      // built from the same sine and cosine as the position, so each prong leans away from the
      // shaft: at angle 0 it sits on +X and leans towards +X.
      for (int i = 0; i < 3; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / 3.0f;
        parts.push_back({place(cone(3, 0.015f, 0.16f), pose({0.05f * std::cos(a), 1.12f, 0.05f * std::sin(a)},
                                                            {0.35f * std::sin(a), 0, -0.35f * std::cos(a)})),
                         2, 0});
      }
      return item_glb(item.name, materials, {{"staff", parts}});
    }
    case shared::HandKind::Shield: {
      // A quarter turn about X points the discs' +Y axis along +Z, so the shield faces forward.
      // The shift of 0.03 leaves the origin behind the disc, where the small wooden handle is.
      const glm::mat4 face = pose({0, 0, 0.03f}, {PI / 2, 0, 0});
      // The rim is 0.02 wider than the disc but ends at 0.033 of its 0.04 thickness, so the wood
      // stands slightly proud inside a metal ring. The boss is centred just beyond the front face,
      // which hides its rear part.
      std::vector<Part> parts = {{place(prism(10, 0.3f, 0.3f, 0.04f), face), 1, 0},
                                 {place(prism(10, 0.32f, 0.32f, 0.025f), face * pose({0, 0.008f, 0})), 0, 0},
                                 {place(ball(3, 8, glm::vec3(0.07f)), face * pose({0, 0.045f, 0})), 2, 0},
                                 {place(box({0.015f, 0.08f, 0.015f}), pose({0, 0, 0})), 1, 0}};
      return item_glb(item.name, materials, {{"shield", parts}});
    }
  }
  return {};
}

// --- worn items
// ---------------------------------------------------------------------------------------------

struct ArmourLook {
  // Linear colours, already converted by srgb().
  glm::vec4 main, trim;
  float metallic;
};

ArmourLook armour_look(shared::ArmorKind kind, int step) {
  // Higher steps look brighter: the factor is 0.85 at step 0, 0.95 at step 2 and 1.05 at step 4.
  // It applies to the main colour only.
  const float shade = 0.85f + 0.05f * static_cast<float>(step);
  // Scales the three colour channels and keeps alpha, which a plain multiplication of the vec4
  // would change.
  auto dim = [&](glm::vec4 c) { return glm::vec4(glm::vec3(c) * shade, c.a); };
  const glm::vec4 gold = srgb(0.95f, 0.78f, 0.25f);
  switch (kind) {
    case shared::ArmorKind::Cloth:
      // Only cloth and plate change their trim with level, cloth to gold at step 3 and plate
      // already at step 2. The other kinds keep one trim colour.
      return {dim(srgb(0.36f, 0.3f, 0.62f)), step >= 3 ? gold : srgb(0.85f, 0.8f, 0.6f), 0.0f};
    case shared::ArmorKind::Leather:
      return {dim(srgb(0.52f, 0.34f, 0.18f)), srgb(0.3f, 0.2f, 0.1f), 0.0f};
    case shared::ArmorKind::Studded:
      return {dim(srgb(0.36f, 0.24f, 0.14f)), srgb(0.75f, 0.75f, 0.78f), 0.0f};
    case shared::ArmorKind::Chain:
      return {dim(srgb(0.6f, 0.62f, 0.66f)), srgb(0.4f, 0.28f, 0.18f), 0.7f};
    case shared::ArmorKind::Splint:
      return {dim(srgb(0.45f, 0.5f, 0.58f)), srgb(0.22f, 0.22f, 0.28f), 0.8f};
    case shared::ArmorKind::Plate:
      return {dim(srgb(0.82f, 0.84f, 0.9f)), step >= 2 ? gold : srgb(0.5f, 0.5f, 0.55f), 0.9f};
  }
  return {};
}

// Re-expresses model-space parts in the frame a mount's grip gives them on its bone.
std::vector<Part> on_mount(const Rig& rig, int mount, std::vector<Part> parts) {
  const MountGrip& m = MOUNTS[mount];
  const glm::mat4 grip = pose(m.t, m.r, glm::vec3(m.s));
  // An attached piece is drawn at bone * grip * vertex, so the vertex wanted is the inverse of
  // that product applied to the model-space point, which reverses the order of the factors. The
  // grip's scale is undone as well: at the helmet's 0.45 the stored mesh is about 2.2 times its
  // worn size. The bone must exist in the rig, since the result of find is used unchecked.
  const glm::mat4 to_local = glm::inverse(grip) * glm::inverse(rig.global(rig.find(m.bone)));
  for (Part& part : parts)
    part.shape = place(std::move(part.shape), to_local);
  return parts;
}

// Squeezes a piece along its own length into a narrow band around its middle.
glm::mat4 trim_band(const Shape& shape) {
  // Starting from reversed extremes lets the first vertex set both bounds.
  glm::vec3 low(1e9f), high(-1e9f);
  for (const Vertex& v : shape.vertices) {
    low = glm::min(low, v.position);
    high = glm::max(high, v.position);
  }
  const glm::vec3 centre = (low + high) * 0.5f;
  const glm::vec3 size = high - low;
  // The piece's length is taken to be its height, or its depth if that is greater, as with a foot
  // that is longer than it is high. X is not considered.
  const int axis = size.y >= size.z ? 1 : 2;
  glm::vec3 squeeze(1.0f);
  squeeze[axis] = 0.25f;
  // Read from right to left: the centre moves to the origin, the squeeze is applied, and the
  // centre moves back. Without the two moves the band would slide towards the origin. A piece from
  // y = 0.2 to 0.6 becomes a band from 0.35 to 0.45.
  return pose(centre) * pose(glm::vec3(0.0f), glm::vec3(0.0f), squeeze) * pose(-centre);
}

// Uses the default figure, so there is one armour shape for both body types.
Part worn_piece(const Rig& rig, Region region, bool left, float inflate, int material) {
  return body_piece(rig, region, left, Figure{}, material, inflate);
}

// Returns one entry per mount the slot covers, and an empty list for a slot it does not handle. In
// the parts, material 0 is the main one and 1 the trim.
std::vector<Node> worn_nodes(const Rig& rig, const std::string& slot, shared::ArmorKind kind) {
  // Compares enumerators by order, so chain and every kind declared after it count as heavy; a new
  // kind must be inserted with that in mind.
  const bool heavy = kind >= shared::ArmorKind::Chain;
  const float k = rig_scale(rig);
  std::vector<Node> nodes;
  // Builds a mirrored pair from one region. `left_mount` is the row for the left piece, and the
  // right one uses the row after it.
  auto sides = [&](const char* name, int left_mount, Region region, float inflate) {
    for (const bool left : {true, false}) {
      std::vector<Part> parts = {worn_piece(rig, region, left, inflate, 0)};
      // Studs and metal bands: a slimmer trim piece showing through at the ends.
      if (kind >= shared::ArmorKind::Studded)
        parts.push_back(worn_piece(rig, region, left, inflate + 0.06f, 1));
      // The trim copy is the larger by 0.06 and would cover the main piece at full length.
      // Squeezed to a quarter of that, it becomes a raised band around the middle.
      if (parts.size() == 2) {
        const glm::mat4 band = trim_band(parts[1].shape);
        parts[1].shape = place(std::move(parts[1].shape), band);
      }
      nodes.push_back({std::string(name) + (left ? "_l" : "_r"),
                       on_mount(rig, left ? left_mount : left_mount + 1, parts)});
    }
  };
  if (slot == "Chest") {
    std::vector<Part> torso = {worn_piece(rig, Region::Torso, true, 1.18f, 0)};
    // Cloth adds a robe skirt, from 0.3 below the hip joint to 0.05 above it. It belongs to the
    // torso node, so it moves with the spine mount and not with the legs.
    if (kind == shared::ArmorKind::Cloth) {
      torso.push_back({place(frustum(glm::vec2(0.22f, 0.15f) * k, glm::vec2(0.17f, 0.12f) * k, 0.35f * k),
                             pose(rig.at("hips") - glm::vec3(0, 0.3f, 0) * k)),
                       0, 0});
    }
    torso.push_back(
        {place(box(glm::vec3(0.17f, 0.025f, 0.12f) * k), pose(rig.at("hips") + glm::vec3(0, 0.1f, 0) * k)), 1,
         0});
    // Heavy kinds add a breastplate in the trim material. The offset is subtracted, so the
    // negative z moves the plate forward by 0.125 while the positive y lowers it by 0.17.
    if (heavy)
      torso.push_back({place(box(glm::vec3(0.12f, 0.1f, 0.02f) * k),
                             pose(rig.at("neck") - glm::vec3(0, 0.17f, -0.125f) * k)),
                       1, 0});
    nodes.push_back({"torso", on_mount(rig, 1, torso)});
    for (const bool left : {true, false}) {
      const glm::vec3 arm = rig.at(left ? "arm_l" : "arm_r");
      // Heavy armour gets a larger shoulder cap in the main material; light armour gets a small
      // one in the trim colour. Cap and upper-arm sleeve share one node, so both follow the arm
      // bone.
      const float size = heavy ? 0.1f : 0.075f;
      std::vector<Part> parts = {
          {place(ball(3, 6, glm::vec3(size, size * 0.7f, size) * k), pose(arm + glm::vec3(0, 0.02f, 0) * k)),
           heavy ? 0 : 1, 0},
          worn_piece(rig, Region::UpperArm, left, 1.2f, 0)};
      nodes.push_back({left ? "pauldron_l" : "pauldron_r", on_mount(rig, left ? 2 : 3, parts)});
    }
  } else if (slot == "Legs") {
    // The belt node carries the whole pelvis shell with its buckle. The legs are separate nodes on
    // their own bones so that they can bend.
    nodes.push_back({"belt", on_mount(rig, 9,
                                      {worn_piece(rig, Region::Pelvis, true, 1.2f, 0),
                                       {place(box(glm::vec3(0.04f, 0.03f, 0.01f) * k),
                                              pose(rig.at("hips") + glm::vec3(0, 0.05f, 0.12f) * k)),
                                        1, 0}})});
    sides("cuisse", 5, Region::Thigh, 1.25f);
    sides("greave", 7, Region::Shin, 1.3f);
  } else if (slot == "Feet") {
    sides("boot", 10, Region::Foot, 1.22f);
  } else if (slot == "Hands") {
    sides("glove", 12, Region::Hand, 1.3f);
  } else if (slot == "Wrists") {
    sides("bracer", 14, Region::ForeArm, 1.35f);
  }
  return nodes;
}

// Pieces are placed around the head centre in model space and moved to the mount later by the
// caller. Materials are again 0 for the main one and 1 for the trim.
std::vector<Part> helmet_parts(const Rig& rig, shared::ArmorKind kind) {
  const float k = rig_scale(rig);
  const glm::vec3 head = head_centre(rig);
  // Scales the offset but not the shape, so callers multiply their sizes by `k` themselves.
  auto at = [&](Shape s, glm::vec3 offset, int material, glm::vec3 euler = {}) {
    return Part{place(std::move(s), pose(head + offset * k, euler)), material, 0};
  };
  switch (kind) {
    // The cone is tipped 2.2 radians backwards, past horizontal, so the hood's point hangs down
    // behind the head.
    case shared::ArmorKind::Cloth:
      return {at(ball(4, 8, glm::vec3(0.125f, 0.135f, 0.125f) * k), {0, 0.02f, -0.025f}, 0),
              at(cone(6, 0.07f * k, 0.14f * k), {0, 0.06f, -0.12f}, 0, {-2.2f, 0, 0})};
    case shared::ArmorKind::Leather:
      return {at(ball(3, 8, glm::vec3(0.118f, 0.09f, 0.118f) * k), {0, 0.05f, -0.01f}, 0),
              at(box(glm::vec3(0.09f, 0.01f, 0.04f) * k), {0, 0.03f, 0.11f}, 1)};
    // Both kinds share one model: a cap, a flared neck guard whose wide end is at the bottom, and
    // a trim ring around the brow. Only the colours from armour_look tell them apart.
    case shared::ArmorKind::Studded:
    case shared::ArmorKind::Chain:
      return {at(ball(4, 8, glm::vec3(0.122f, 0.13f, 0.122f) * k), {0, 0.02f, -0.02f}, 0),
              at(frustum(glm::vec2(0.13f, 0.11f) * k, glm::vec2(0.1f, 0.09f) * k, 0.08f * k),
                 {0, -0.16f, -0.02f}, 0),
              at(prism(8, 0.124f * k, 0.124f * k, 0.02f * k), {0, 0.04f, -0.015f}, 1)};
    case shared::ArmorKind::Splint:
      return {at(ball(4, 8, glm::vec3(0.124f, 0.125f, 0.124f) * k), {0, 0.03f, -0.01f}, 0),
              at(box(glm::vec3(0.012f, 0.06f, 0.012f) * k), {0, 0.0f, 0.125f}, 1),
              at(box(glm::vec3(0.012f, 0.03f, 0.1f) * k), {0, 0.15f, -0.01f}, 1)};
    // The cylinder runs from 0.12 below the head centre to 0.15 above it, where the cone starts
    // with the same radius, so the two join without a step. The upright bar lies 0.001 further
    // forward than the crossbar, which keeps their front faces from sharing a plane.
    case shared::ArmorKind::Plate:
      return {at(prism(8, 0.13f * k, 0.125f * k, 0.27f * k), {0, -0.12f, 0}, 0),
              at(cone(8, 0.125f * k, 0.05f * k), {0, 0.15f, 0}, 0),
              at(box(glm::vec3(0.08f, 0.012f, 0.01f) * k), {0, 0.02f, 0.127f}, 1),
              at(box(glm::vec3(0.012f, 0.07f, 0.01f) * k), {0, -0.03f, 0.128f}, 1)};
  }
  return {};
}

std::vector<uint8_t> worn_model(const Rig& rig, const shared::ItemDef& item) {
  const int step = level_step(item);
  const std::string slot = item.equip_slot.value_or("");
  // Cloaks are handled before anything reads the armour kind, because generate_items lets them
  // through without one.
  if (slot == "Back") {
    static const glm::vec4 CLOAKS[5] = {srgb(0.6f, 0.15f, 0.12f), srgb(0.2f, 0.45f, 0.2f),
                                        srgb(0.2f, 0.3f, 0.65f), srgb(0.45f, 0.2f, 0.55f),
                                        srgb(0.12f, 0.12f, 0.14f)};
    const std::vector<Material> materials = {
        {"M_" + item.name + "_Cloth", CLOAKS[step]},
        {"M_" + item.name + "_Clasp", srgb(0.95f, 0.78f, 0.25f), 0.9f, 0.4f}};
    const float k = rig_scale(rig);
    const glm::vec3 neck = rig.at("neck");
    // The cloth starts at height 0.4 and is as tall as the neck less 0.42, so before its slight
    // tilt it ends 0.02 below the neck, inside the shoulder piece that covers its top edge. With
    // the neck at 1.27 it is 0.85 tall.
    const std::vector<Part> parts = {
        {place(frustum(glm::vec2(0.3f, 0.02f) * k, glm::vec2(0.19f, 0.02f) * k, neck.y - 0.42f * k),
               pose(glm::vec3(0.0f, 0.4f * k, -0.14f * k), {-0.06f, 0, 0})),
         0, 0},
        {place(box(glm::vec3(0.2f, 0.03f, 0.12f) * k), pose(neck + glm::vec3(0, -0.02f, -0.02f) * k)), 0, 0},
        {place(ball(2, 6, glm::vec3(0.03f) * k), pose(neck + glm::vec3(0.0f, -0.03f, 0.11f) * k)), 1, 0}};
    return item_glb(item.name, materials, {{"cloak", on_mount(rig, 4, parts)}});
  }
  const ArmourLook look = armour_look(item.armor_kind.value_or(shared::ArmorKind::Cloth), step);
  // Any metallic main material also gets a smoother surface, 0.4 against 1.0, and a metallic trim;
  // cloth and leather stay fully rough and their trim is non-metallic.
  const std::vector<Material> materials = {
      {"M_" + item.name + "_Main", look.main, look.metallic, look.metallic > 0 ? 0.4f : 1.0f},
      {"M_" + item.name + "_Trim", look.trim, look.metallic > 0 ? 0.8f : 0.0f, 0.5f}};
  if (slot == "Head") {
    // Reads the armour kind without a test. This holds because generate_items passes items other
    // than cloaks only when they have one.
    return item_glb(item.name, materials,
                    {{"helmet", on_mount(rig, 0, helmet_parts(rig, *item.armor_kind))}});
  }
  return item_glb(item.name, materials,
                  worn_nodes(rig, slot, item.armor_kind.value_or(shared::ArmorKind::Cloth)));
}

}  // namespace

// Writes one model per equippable catalogue item, sharing a single rig for all worn pieces.
void generate_items(Output& out) {
  const Rig rig = hero_rig();
  for (const shared::ItemDef& item : shared::ALL_ITEMS()) {
    // Items that cannot be equipped, such as food, get no model here.
    if (!item.equip_slot) continue;
    // The file name is lower-cased while the node and material names inside keep the item's
    // spelling. Item names that differ only in case would write to the same path.
    const std::string path = "models/items/" + lower(item.name) + ".glb";
    const std::string& slot = *item.equip_slot;
    // Hand slots are tested first, so a held item goes to held_model even if it also has an armour
    // kind. An item in any other slot with neither a cloak slot nor an armour kind is passed over
    // without a file.
    if (slot == "MainHand" || slot == "OffHand") {
      out.write(path, held_model(item));
    } else if (slot == "Back" || item.armor_kind) {
      out.write(path, worn_model(rig, item));
    }
  }
}

}  // namespace assetgen
