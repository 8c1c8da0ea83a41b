// Static world models: the campfire, the three buildings, the two prop models and a few suggested models.

#include <cmath>
#include <numbers>

#include "tools/assetgen/assetgen.hpp"
#include "tools/assetgen/document.hpp"

namespace assetgen {

namespace {

// Assembles static models from simple solids and writes each as its own file. Every write function
// sets up a material list and a list of pieces that point into it by index, and static_glb() joins
// them into one mesh under one node. Models stand on or around y = 0 with y up, so most heights
// below are sums of the pieces underneath. Changing one size usually means moving whatever rests
// on it.
constexpr float PI = std::numbers::pi_v<float>;

// `material` is a position in the material list passed to static_glb() along with the pieces.
struct Piece {
  Shape shape;
  int material;
};

// One top node holding one mesh whose primitives follow the pieces' materials.
std::vector<uint8_t> static_glb(const std::string& name, const std::vector<Material>& materials,
                                const std::vector<Piece>& pieces) {
  Document document;
  // Materials go in first and in list order, because the pieces refer to them by that order.
  for (const Material& material : materials)
    document.add_material(material);
  std::vector<Part> parts;
  // These models have no rig, so the joint index 0 is only a filler.
  for (const Piece& piece : pieces)
    parts.push_back({piece.shape, piece.material, 0});
  const int node = document.add_node(name, -1);
  document.attach_mesh(node, document.add_mesh(name, parts, false));
  return document.glb();
}

// A pitched roof over a w x d rectangle at height `base`, its ridge along z.
Shape gable(float w, float d, float base, float rise, float overhang) {
  // The overhang is added on each side: a width of 1.8 with 0.12 gives x = 1.02, so the roof is
  // 2.04 wide.
  const float x = w / 2 + overhang, z = d / 2 + overhang;
  const glm::vec3 ridge_front{0, base + rise, z}, ridge_back{0, base + rise, -z};
  Shape shape;
  // Corners run counter-clockwise as seen from outside, here and in the faces below, so the
  // normals point outwards. Reversing the order would turn a face inside out.
  add_face(shape, {{x, base, z}, {x, base, -z}, ridge_back, ridge_front});
  add_face(shape, {{-x, base, -z}, {-x, base, z}, ridge_front, ridge_back});
  add_face(shape, {{-x, base, z}, {x, base, z}, ridge_front});
  add_face(shape, {{x, base, -z}, {-x, base, -z}, ridge_back});
  // The underside closes the shape, since it can be seen from below where the roof overhangs.
  add_face(shape, {{-x, base, -z}, {x, base, -z}, {x, base, z}, {-x, base, z}});
  return shape;
}

Shape walls(float w, float d, float h) {
  // box() takes half sizes around its centre, so raising it by h / 2 puts the walls on the ground
  // with their top at h.
  return place(box({w / 2, h / 2, d / 2}), pose({0, h / 2, 0}));
}

Shape door(float x, float d, float width, float height) {
  // The door is 0.08 thick and reaches from 0.02 inside the wall to 0.06 outside it. No face
  // shares a plane with the wall's front, which would flicker.
  return place(box({width / 2, height / 2, 0.04f}), pose({x, height / 2, d / 2 + 0.02f}));
}

std::vector<Piece> windows(float w, float d, float y, int per_side, int material) {
  std::vector<Piece> pieces;
  for (int i = 0; i < per_side; ++i) {
    // Each side is split into equal sections with a window in the middle of each: a depth of 2.8
    // with two per side gives z = -0.7 and 0.7. With per_side at 0 the loop does not run, so
    // nothing is divided by zero.
    const float z = -d / 2 + d * (static_cast<float>(i) + 0.5f) / static_cast<float>(per_side);
    for (const float side : {1.0f, -1.0f}) {
      pieces.push_back({place(box({0.03f, 0.25f, 0.22f}), pose({side * (w / 2 + 0.01f), y, z})), material});
    }
  }
  return pieces;
}

void write_buildings(Output& out) {
  const std::vector<Material> materials = {
      {"M_Plaster", srgb(0.9f, 0.85f, 0.72f)}, {"M_Roof", srgb(0.65f, 0.25f, 0.15f)},
      {"M_Door", srgb(0.4f, 0.25f, 0.12f)},    {"M_Window", srgb(0.35f, 0.55f, 0.75f)},
      {"M_Stone", srgb(0.62f, 0.6f, 0.58f)},   {"M_Slate", srgb(0.25f, 0.28f, 0.35f)},
      {"M_Timber", srgb(0.45f, 0.3f, 0.18f)},  {"M_Gold", srgb(0.95f, 0.78f, 0.25f), 0.9f, 0.4f}};
  // The names must stay in the order of the list above, as they are used as indices into it. All
  // three buildings receive the full list, including materials they do not use.
  enum { PLASTER, ROOF, DOOR, WINDOW, STONE, SLATE, TIMBER, GOLD };
  {
    // House: 2 x 3 tiles, door to the South (+Z).
    const float w = 1.8f, d = 2.8f;
    // The wall height 1.7 is repeated as the base of the roof, so the two must change together.
    // The ridge is at 1.7 + 0.9 = 2.6 and the chimney ends at 2.75, just above it.
    std::vector<Piece> pieces = {{walls(w, d, 1.7f), PLASTER},
                                 {gable(w, d, 1.7f, 0.9f, 0.12f), ROOF},
                                 {door(0.0f, d, 0.6f, 1.1f), DOOR},
                                 {place(box({0.15f, 0.35f, 0.15f}), pose({0.5f, 2.4f, -0.6f})), STONE}};
    for (Piece& p : windows(w, d, 1.0f, 2, WINDOW))
      pieces.push_back(std::move(p));
    out.write("models/house_small.glb", static_glb("house_small", materials, pieces));
  }
  {
    // Chapel: 4 x 6 tiles, a bell tower over the South door.
    const float w = 3.6f, d = 5.6f;
    // The tower is 5.2 high, and the spire starts there and ends at 6.6; the cross begins at 6.55
    // to sink into its tip. The four-sided cone is turned by 45 degrees to line up with the square
    // tower, and its radius 0.85 is about 0.6 times the root of two, the distance to the tower's
    // corners.
    std::vector<Piece> pieces = {
        {walls(w, d, 2.6f), STONE},
        {gable(w, d, 2.6f, 2.0f, 0.15f), SLATE},
        {door(0.0f, d, 0.9f, 1.7f), DOOR},
        {place(box({0.6f, 2.6f, 0.6f}), pose({0.0f, 2.6f, d / 2 - 0.6f})), STONE},
        {place(cone(4, 0.85f, 1.4f), pose({0.0f, 5.2f, d / 2 - 0.6f}, {0, PI / 4, 0})), SLATE},
        {place(box({0.05f, 0.35f, 0.05f}), pose({0.0f, 6.9f, d / 2 - 0.6f})), GOLD},
        {place(box({0.2f, 0.05f, 0.05f}), pose({0.0f, 7.0f, d / 2 - 0.6f})), GOLD},
        {place(prism(8, 0.3f, 0.3f, 0.05f), pose({0.0f, 3.9f, d / 2 - 0.02f}, {PI / 2, 0, 0})), WINDOW}};
    for (Piece& p : windows(w, d, 1.5f, 3, WINDOW))
      pieces.push_back(std::move(p));
    out.write("models/chapel.glb", static_glb("chapel", materials, pieces));
  }
  {
    // Tavern: 7 x 4 tiles, two floors, its door 1.5 tiles east of the South wall's middle.
    const float w = 6.8f, d = 3.8f;
    // The upper floor spans 1.5 to 2.9 and juts out by 0.1 all round. gable() puts the ridge along
    // z, so width and depth are swapped and the roof is turned a quarter to run it along x. It is
    // built at base 0 and then lifted to 2.9.
    std::vector<Piece> pieces = {
        {walls(w, d, 1.5f), STONE},
        {place(box({w / 2 + 0.1f, 0.7f, d / 2 + 0.1f}), pose({0, 2.2f, 0})), PLASTER},
        {place(gable(d + 0.2f, w + 0.2f, 0.0f, 1.4f, 0.15f), pose({0, 2.9f, 0}, {0, PI / 2, 0})), ROOF},
        {door(1.5f, d, 0.8f, 1.3f), DOOR},
        {place(box({0.04f, 0.04f, 0.4f}), pose({-1.0f, 1.8f, d / 2 + 0.35f})), TIMBER},
        {place(box({0.3f, 0.2f, 0.03f}), pose({-1.0f, 1.55f, d / 2 + 0.6f})), GOLD}};
    // Five timbers stand from x = -3.3 to 3.3, 1.65 apart, with a window near the middle of each
    // gap; hence no window after the last one. The offset d / 2 + 0.12 sets them on the front of
    // the jutting upper floor, not on the ground floor's wall.
    for (int i = 0; i < 5; ++i) {
      const float x = -w / 2 + 0.1f + (w - 0.2f) * static_cast<float>(i) / 4.0f;
      pieces.push_back({place(box({0.06f, 0.7f, 0.02f}), pose({x, 2.2f, d / 2 + 0.12f})), TIMBER});
      if (i < 4)
        pieces.push_back(
            {place(box({0.25f, 0.22f, 0.02f}), pose({x + 0.85f, 2.25f, d / 2 + 0.12f})), WINDOW});
    }
    out.write("models/tavern.glb", static_glb("tavern", materials, pieces));
  }
}

void write_campfire(Output& out) {
  const std::vector<Material> materials = {{"M_Campfire_Stone", srgb(0.5f, 0.5f, 0.52f)},
                                           {"M_Campfire_Log", srgb(0.42f, 0.26f, 0.12f)},
                                           {"M_Campfire_Ash", srgb(0.12f, 0.1f, 0.1f)}};
  std::vector<Piece> pieces = {{prism(10, 0.42f, 0.42f, 0.02f), 2}};
  for (int i = 0; i < 9; ++i) {
    // Nine stones lie 40 degrees apart. Dividing by the count keeps the last from landing on the
    // first.
    const float a = 2.0f * PI * static_cast<float>(i) / 9.0f;
    pieces.push_back({place(ball(3, 6, {0.11f, 0.08f, 0.1f}),
                            pose({0.5f * std::cos(a), 0.05f, 0.5f * std::sin(a)}, {0, a, 0})),
                      0});
  }
  for (int i = 0; i < 4; ++i) {
    // Only half a turn is divided up, because each log passes through the centre and covers both
    // directions. A full turn would lay the logs over one another in pairs.
    const float a = PI * static_cast<float>(i) / 4.0f;
    const glm::vec3 dir{std::cos(a), 0.0f, std::sin(a)};
    // One end stays at height 0.05 while the other rises from 0.08 to 0.2 over the four logs, so
    // they lean at different angles where they cross.
    pieces.push_back(
        {limb(-dir * 0.36f + glm::vec3(0, 0.05f, 0),
              dir * 0.36f + glm::vec3(0, 0.08f + 0.04f * static_cast<float>(i), 0), 0.05f, 0.045f),
         1});
  }
  out.write("models/campfire.glb", static_glb("campfire", materials, pieces));
}

void write_props(Output& out) {
  {
    const std::vector<Material> materials = {{"M_Tree_Bark", srgb(0.4f, 0.27f, 0.15f)},
                                             {"M_Tree_Leaves", srgb(0.22f, 0.5f, 0.2f)}};
    // The trunk ends inside the lowest cone, and each cone starts below the tip of the one
    // beneath, so no gaps show: 0.8 to 1.9, 1.35 to 2.35 and 1.9 to 2.8. The small turns keep the
    // seven-sided edges from lining up.
    const std::vector<Piece> pieces = {{prism(6, 0.14f, 0.1f, 1.1f), 0},
                                       {place(cone(7, 0.75f, 1.1f), pose({0, 0.8f, 0})), 1},
                                       {place(cone(7, 0.6f, 1.0f), pose({0, 1.35f, 0}, {0, 0.3f, 0})), 1},
                                       {place(cone(7, 0.42f, 0.9f), pose({0, 1.9f, 0}, {0, 0.6f, 0})), 1}};
    out.write("models/tree.glb", static_glb("tree", materials, pieces));
  }
  {
    const std::vector<Material> materials = {{"M_Rock", srgb(0.55f, 0.53f, 0.5f)},
                                             {"M_Rock_Moss", srgb(0.35f, 0.45f, 0.25f)}};
    // Both stones reach below y = 0, so tilting them leaves no gap at the ground. The moss is a
    // flat ball set into the top of the larger stone.
    const std::vector<Piece> pieces = {
        {place(ball(3, 6, {0.42f, 0.32f, 0.38f}), pose({0, 0.22f, 0}, {0.2f, 0.4f, 0.1f})), 0},
        {place(ball(3, 5, {0.22f, 0.18f, 0.2f}), pose({0.3f, 0.12f, 0.15f}, {0.5f, 0.2f, 0.3f})), 0},
        {place(ball(2, 5, {0.25f, 0.08f, 0.22f}), pose({-0.05f, 0.48f, -0.02f}, {0.0f, 0.7f, 0.1f})), 1}};
    out.write("models/rock.glb", static_glb("rock", materials, pieces));
  }
}

void write_suggested(Output& out) {
  const std::vector<Material> metal = {{"M_Helm_Steel", srgb(0.7f, 0.72f, 0.76f), 0.85f, 0.35f},
                                       {"M_Helm_Plume", srgb(0.8f, 0.1f, 0.1f)}};
  // The plume starts at 0.18, below the top of the dome at 0.23, so it looks attached.
  out.write("models/suggested/helm.glb",
            static_glb("helm", metal,
                       {{place(ball(4, 8, {0.13f, 0.13f, 0.13f}), pose({0, 0.1f, 0})), 0},
                        {place(box({0.015f, 0.06f, 0.02f}), pose({0, 0.06f, 0.13f})), 0},
                        {place(box({0.02f, 0.08f, 0.12f}), pose({0, 0.26f, -0.02f})), 1}}));
  const std::vector<Material> barrel = {{"M_Barrel_Wood", srgb(0.55f, 0.36f, 0.18f)},
                                        {"M_Barrel_Hoop", srgb(0.3f, 0.3f, 0.32f), 0.8f, 0.5f}};
  // The hoops are 0.01 wider in radius than the barrel so that they stand out from it. Each is
  // 0.12 away from its nearer end: 0.68 is the top of the upper one, and the barrel is 0.8 high.
  out.write("models/suggested/barrel.glb",
            static_glb("barrel", barrel,
                       {{prism(10, 0.3f, 0.3f, 0.8f), 0},
                        {place(prism(10, 0.31f, 0.31f, 0.05f), pose({0, 0.12f, 0})), 1},
                        {place(prism(10, 0.31f, 0.31f, 0.05f), pose({0, 0.63f, 0})), 1}}));
  const std::vector<Material> lantern = {{"M_Lantern_Iron", srgb(0.2f, 0.2f, 0.22f), 0.8f, 0.5f},
                                         {"M_Lantern_Glow", srgb(1.0f, 0.8f, 0.3f)}};
  // The parts are stacked without gaps: base to 0.03, glass to 0.21, lid to 0.29.
  out.write("models/suggested/lantern.glb",
            static_glb("lantern", lantern,
                       {{prism(6, 0.1f, 0.1f, 0.03f), 0},
                        {place(prism(6, 0.08f, 0.08f, 0.18f), pose({0, 0.03f, 0})), 1},
                        {place(cone(6, 0.11f, 0.08f), pose({0, 0.21f, 0})), 0}}));
}

}  // namespace

// The four calls write separate files and do not depend on each other.
void generate_world_models(Output& out) {
  write_buildings(out);
  write_campfire(out);
  write_props(out);
  write_suggested(out);
}

}  // namespace assetgen
