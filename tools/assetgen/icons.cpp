// Item icons and HUD images: flat pictograms, one shape per kind of item, coloured by material and level.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "shared/items.hpp"
#include "tools/assetgen/assetgen.hpp"
#include "tools/assetgen/canvas.hpp"

namespace assetgen {

namespace {

// Draws 64 by 64 pictograms and writes them as PNG files. generate_icons walks the item catalogue,
// item_icon picks a drawing for each item, and a few small functions draw images that need no
// item. Drawing is painter's style, with later calls covering earlier ones, so outlines come
// before fills and details come last. Coordinates are pixels with y growing downwards. A set of
// image names shared by the whole run keeps each item image from being written twice.
constexpr float S = 64.0f;  // icon size in pixels
using V = glm::vec2;

glm::vec4 rgb(float r, float g, float b, float a = 1.0f) {
  return {r, g, b, a};
}
const glm::vec4 OUTLINE = rgb(0.08f, 0.07f, 0.06f);
const glm::vec4 WOOD = rgb(0.5f, 0.33f, 0.17f);
const glm::vec4 GOLD = rgb(0.95f, 0.78f, 0.25f);

// Clamping lets callers pass any step: -1, from an item below level 4, gives the first metal, and
// 9 gives the last.
glm::vec4 level_metal(int step) {
  static const glm::vec4 METAL[5] = {rgb(0.6f, 0.6f, 0.62f), rgb(0.78f, 0.8f, 0.84f), rgb(0.6f, 0.75f, 0.98f),
                                     rgb(0.9f, 0.9f, 0.96f), rgb(0.98f, 0.82f, 0.35f)};
  return METAL[std::clamp(step, 0, 4)];
}

// The edges are stroked first, so the fill covers the inner part of each stroke and leaves the
// outer part as the border. The modulo joins the last corner to the first.
void outlined_polygon(Canvas& c, const std::vector<V>& corners, glm::vec4 fill) {
  for (size_t i = 0; i < corners.size(); ++i)
    c.line(corners[i], corners[(i + 1) % corners.size()], 3.0f, OUTLINE);
  c.polygon(corners, fill);
}

// The larger dark disc under the fill leaves a ring 1.5 pixels wide.
void outlined_circle(Canvas& c, V centre, float radius, glm::vec4 fill) {
  c.circle(centre, radius + 1.5f, OUTLINE);
  c.circle(centre, radius, fill);
}

// `length` is measured along each axis, not along the blade: 30 puts the tip at (46, 18), about 42
// pixels from the hilt. The guard is drawn at right angles to the blade and after it, so it covers
// the blade's lower end.
void blade(Canvas& c, float length, glm::vec4 metal) {
  const V hilt(16, 48), tip = hilt + V(length, -length);
  c.line(hilt, tip, 8.0f, OUTLINE);
  c.line(hilt, tip, 5.0f, metal);
  c.line(hilt + V(-6, -6), hilt + V(6, 6), 5.0f, GOLD);
  c.line(hilt, hilt + V(-8, 8), 5.0f, WOOD);
  c.circle(hilt + V(-9, 9), 3.0f, GOLD);
}

// Each slot is a silhouette in `main` with `trim` bars over it. A slot not named here draws
// nothing, so the canvas stays as it was.
void draw_armour(Canvas& c, const std::string& slot, glm::vec4 main, glm::vec4 trim) {
  if (slot == "Head") {
    outlined_polygon(c, {V(14, 44), V(14, 28), V(22, 16), V(32, 13), V(42, 16), V(50, 28), V(50, 44)}, main);
    c.rect(V(14, 40), V(50, 45), trim);
    c.rect(V(30, 24), V(34, 44), trim);
  } else if (slot == "Chest") {
    outlined_polygon(c,
                     {V(10, 22), V(22, 12), V(42, 12), V(54, 22), V(48, 30), V(44, 28), V(44, 54), V(20, 54),
                      V(20, 28), V(16, 30)},
                     main);
    c.line(V(32, 14), V(32, 52), 3.0f, trim);
    c.rect(V(20, 44), V(44, 48), trim);
  } else if (slot == "Legs") {
    outlined_polygon(c, {V(18, 10), V(46, 10), V(48, 54), V(36, 54), V(32, 26), V(28, 54), V(16, 54)}, main);
    c.rect(V(18, 10), V(46, 15), trim);
  } else if (slot == "Hands") {
    outlined_polygon(
        c,
        {V(20, 54), V(20, 24), V(26, 14), V(44, 14), V(46, 30), V(54, 26), V(52, 36), V(44, 44), V(44, 54)},
        main);
    c.rect(V(20, 46), V(44, 54), trim);
  } else if (slot == "Feet") {
    outlined_polygon(c, {V(20, 10), V(36, 10), V(36, 38), V(54, 44), V(54, 54), V(20, 54)}, main);
    c.rect(V(20, 50), V(54, 54), trim);
  } else if (slot == "Wrists") {
    // Two mirrored-looking cuffs: starting at 12 and 36, they span 10 to 30 and 34 to 54, which
    // leaves four pixels between them.
    for (const float x : {12.0f, 36.0f}) {
      outlined_polygon(c, {V(x, 16), V(x + 16, 16), V(x + 18, 48), V(x - 2, 48)}, main);
      c.rect(V(x - 1, 28), V(x + 17, 32), trim);
    }
  }
}

// The first matching branch wins, so their order is part of the result. Exact names come first,
// which lets a pickaxe or an axe keep its tool drawing even if it also has a hand kind; the slot
// and armour tests near the end catch the broader groups.
Canvas item_icon(const shared::ItemDef& item) {
  Canvas c(64, 64);
  // Integer division gives one step per four levels: level 4 gives 0, level 11 gives 1 and level
  // 12 gives 2. Levels below 4 give -1, so table lookups clamp the step first.
  const int step = item.level / 4 - 1;
  const std::string& name = item.name;
  const std::string slot = item.equip_slot.value_or("");
  if (name == "Bread") {
    outlined_circle(c, V(32, 36), 18, rgb(0.75f, 0.5f, 0.22f));
    for (const float x : {22.0f, 32.0f, 42.0f})
      c.line(V(x - 4, 30), V(x + 4, 24), 3.0f, rgb(0.95f, 0.8f, 0.5f));
  } else if (name == "Cheese") {
    outlined_polygon(c, {V(10, 46), V(54, 46), V(54, 30), V(14, 20)}, rgb(0.98f, 0.82f, 0.3f));
    for (const V hole : {V(24, 34), V(40, 38), V(46, 32)})
      c.circle(hole, 3.0f, rgb(0.8f, 0.6f, 0.15f));
  } else if (name == "GoldCoin") {
    outlined_circle(c, V(32, 32), 20, GOLD);
    c.circle(V(32, 32), 13, rgb(0.85f, 0.65f, 0.15f));
  } else if (name == "Stone_01") {
    outlined_polygon(c, {V(12, 44), V(16, 26), V(30, 16), V(46, 20), V(54, 36), V(46, 50), V(24, 52)},
                     rgb(0.58f, 0.57f, 0.55f));
  } else if (name == "Log_01") {
    c.line(V(14, 44), V(44, 20), 20.0f, OUTLINE);
    c.line(V(14, 44), V(44, 20), 16.0f, WOOD);
    // The pale disc is drawn over the upper end of the thick line, making it read as a sawn end
    // with an inner ring.
    outlined_circle(c, V(46, 18), 9, rgb(0.8f, 0.62f, 0.38f));
    c.circle(V(46, 18), 4, rgb(0.6f, 0.42f, 0.22f));
  } else if (item.item_type == shared::ItemType::Deed) {
    outlined_polygon(c, {V(10, 12), V(54, 12), V(54, 52), V(10, 52)}, rgb(0.93f, 0.86f, 0.68f));
    const glm::vec4 ink = rgb(0.45f, 0.2f, 0.12f);
    if (name == "House_Deed") {
      c.polygon({V(20, 30), V(32, 18), V(44, 30)}, ink);
      c.rect(V(23, 30), V(41, 44), ink);
    } else if (name == "Chapel_Deed") {
      c.rect(V(30, 16), V(34, 46), ink);
      c.rect(V(22, 24), V(42, 28), ink);
    } else {
      // Any deed other than the two named above gets this mark, a block with an arrowhead on its
      // right.
      c.rect(V(20, 22), V(38, 46), ink);
      c.line(V(38, 28), V(44, 34), 4.0f, ink);
      c.line(V(44, 34), V(38, 40), 4.0f, ink);
    }
  } else if (name == "Pickaxe_01" || name == "Axe_01") {
    c.line(V(16, 50), V(44, 18), 7.0f, OUTLINE);
    c.line(V(16, 50), V(44, 18), 4.0f, WOOD);
    if (name == "Pickaxe_01") {
      c.line(V(28, 10), V(54, 30), 8.0f, OUTLINE);
      c.line(V(28, 10), V(54, 30), 5.0f, rgb(0.6f, 0.6f, 0.62f));
    } else {
      outlined_polygon(c, {V(38, 14), V(52, 8), V(56, 26), V(46, 26)}, rgb(0.7f, 0.7f, 0.72f));
    }
  } else if (item.hand == shared::HandKind::Sword) {
    blade(c, 30.0f, level_metal(step));
  } else if (item.hand == shared::HandKind::Dagger) {
    blade(c, 18.0f, level_metal(step));
  } else if (item.hand == shared::HandKind::Staff) {
    c.line(V(12, 54), V(46, 16), 7.0f, OUTLINE);
    c.line(V(12, 54), V(46, 16), 4.0f, WOOD);
    // Each step moves the orb from blue towards red: step 0 has red 0.3 and blue 1.0, step 2 has
    // red 0.6 and blue 0.76.
    outlined_circle(c, V(48, 14), 7.0f, rgb(0.3f + 0.15f * step, 0.45f, 1.0f - 0.12f * step));
  } else if (item.hand == shared::HandKind::Shield) {
    outlined_polygon(c, {V(12, 12), V(52, 12), V(52, 32), V(32, 56), V(12, 32)}, WOOD);
    c.line(V(12, 12), V(52, 12), 4.0f, level_metal(step));
    outlined_circle(c, V(32, 28), 6.0f, level_metal(step));
  } else if (slot == "Back") {
    static const glm::vec4 CLOAKS[5] = {rgb(0.6f, 0.15f, 0.12f), rgb(0.2f, 0.45f, 0.2f),
                                        rgb(0.2f, 0.3f, 0.65f), rgb(0.45f, 0.2f, 0.55f),
                                        rgb(0.15f, 0.15f, 0.17f)};
    outlined_polygon(c, {V(22, 10), V(42, 10), V(54, 54), V(10, 54)}, CLOAKS[std::clamp(step, 0, 4)]);
    c.circle(V(32, 12), 4.0f, GOLD);
  } else if (item.armor_kind) {
    static const glm::vec4 MAIN[6] = {rgb(0.4f, 0.34f, 0.7f),   rgb(0.55f, 0.36f, 0.2f),
                                      rgb(0.4f, 0.27f, 0.16f),  rgb(0.62f, 0.64f, 0.68f),
                                      rgb(0.47f, 0.53f, 0.62f), rgb(0.85f, 0.87f, 0.92f)};
    // The enum's number is used directly as the index into MAIN, so the six colours must follow
    // the order of the enumerators, and a new kind needs a new entry or the read runs past the
    // table.
    const auto kind = static_cast<int>(*item.armor_kind);
    // Gold replaces the usual trim from step 3, which is level 16, whatever the kind. Below that,
    // kinds numbered 3 and up get a dark trim and the others a pale one.
    const glm::vec4 trim = step >= 3 ? GOLD : (kind >= 3 ? rgb(0.3f, 0.3f, 0.35f) : rgb(0.85f, 0.8f, 0.6f));
    draw_armour(c, slot, MAIN[kind], trim);
  } else {
    // Items that match nothing above still get an image, a plain grey disc.
    outlined_circle(c, V(32, 32), 18, rgb(0.6f, 0.6f, 0.6f));
  }
  return c;
}

Canvas coin(glm::vec4 colour, glm::vec4 inner) {
  Canvas c(64, 64);
  outlined_circle(c, V(32, 32), 20, colour);
  c.circle(V(32, 32), 13, inner);
  return c;
}

Canvas fist() {
  Canvas c(64, 64);
  const glm::vec4 skin = rgb(0.93f, 0.75f, 0.6f);
  outlined_polygon(c, {V(16, 20), V(48, 20), V(50, 44), V(40, 54), V(20, 54), V(14, 40)}, skin);
  for (const float x : {24.0f, 32.0f, 40.0f})
    c.line(V(x, 22), V(x, 34), 2.0f, rgb(0.7f, 0.5f, 0.4f));
  c.line(V(14, 40), V(30, 38), 3.0f, rgb(0.7f, 0.5f, 0.4f));
  return c;
}

Canvas campfire() {
  Canvas c(64, 64);
  c.line(V(14, 52), V(50, 44), 8.0f, WOOD);
  c.line(V(14, 44), V(50, 52), 8.0f, rgb(0.42f, 0.27f, 0.14f));
  // The flames come after the logs so that they rise in front of them, and the smaller yellow
  // flame is painted inside the orange one.
  c.polygon({V(20, 46), V(26, 26), V(32, 8), V(38, 26), V(44, 46)}, rgb(1.0f, 0.5f, 0.1f));
  c.polygon({V(26, 46), V(30, 32), V(32, 22), V(34, 32), V(38, 46)}, rgb(1.0f, 0.85f, 0.3f));
  return c;
}

Canvas backpack() {
  Canvas c(64, 64);
  const glm::vec4 cloth = rgb(0.55f, 0.38f, 0.2f);
  // The strap is drawn first, so the body covers its lower ends; the flap then overlaps the body,
  // and the clasp goes over both.
  c.line(V(24, 18), V(32, 8), 4.0f, OUTLINE);
  c.line(V(32, 8), V(40, 18), 4.0f, OUTLINE);
  outlined_polygon(c, {V(14, 24), V(22, 16), V(42, 16), V(50, 24), V(50, 54), V(14, 54)}, cloth);
  outlined_polygon(c, {V(14, 24), V(50, 24), V(46, 36), V(18, 36)}, rgb(0.45f, 0.3f, 0.15f));
  c.rect(V(30, 32), V(34, 40), GOLD);
  return c;
}

Canvas chest() {
  Canvas c(64, 64);
  outlined_polygon(c, {V(8, 28), V(14, 14), V(50, 14), V(56, 28)}, rgb(0.55f, 0.36f, 0.18f));
  outlined_polygon(c, {V(8, 28), V(56, 28), V(56, 54), V(8, 54)}, WOOD);
  // Lid and body meet at y = 28; this band from 27 to 31 hides the seam between their two
  // outlines.
  c.rect(V(8, 27), V(56, 31), GOLD);
  c.rect(V(28, 26), V(36, 38), GOLD);
  return c;
}

}  // namespace

// Catalogue items go first and the fixed images afterwards, so a catalogue item that uses one of
// the fixed names supplies the picture.
void generate_icons(Output& out) {
  std::set<std::string> done;
  for (const shared::ItemDef& item : shared::ALL_ITEMS()) {
    // insert reports whether the name was new. Items that share an image get the drawing of the
    // first one in the catalogue, including the colour of its level.
    if (!done.insert(item.image).second) continue;
    out.write("textures/items/" + item.image + ".png", item_icon(item).png());
  }
  // The canvas is already drawn when this is called; a name that is taken only discards it.
  auto extra = [&](const std::string& image, const Canvas& canvas) {
    if (done.insert(image).second) out.write("textures/items/" + image + ".png", canvas.png());
  };
  extra("Fist01", fist());
  extra("SilverCoin", coin(rgb(0.82f, 0.84f, 0.88f), rgb(0.65f, 0.67f, 0.72f)));
  extra("CopperCoin", coin(rgb(0.8f, 0.48f, 0.25f), rgb(0.62f, 0.35f, 0.18f)));
  extra("GoldCoin", coin(GOLD, rgb(0.85f, 0.65f, 0.15f)));
  extra("Campfire", campfire());
  // The interface images go to their own folder and so do not take part in the name check.
  out.write("textures/gui/BackPack.png", backpack().png());
  out.write("textures/gui/Chest.png", chest().png());
}

}  // namespace assetgen
