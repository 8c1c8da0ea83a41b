/*
 * Turns the world's text labels into textured quads in world space, one per glyph found in the
 * atlas. Each run empties the list, skips hidden or unusable labels, lays out the rest in raster
 * pixels around the origin and carries the corners through the label's matrix. The list also names
 * the atlas image its texture coordinates refer to.
 */
#include "engine/ui/world_text.hpp"

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/assets/store.hpp"
#include "engine/transform/propagate.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/ui_font.hpp"

namespace engine {
namespace {

void push_label(WorldTextDrawList& list, FontFace& font, GlyphAtlas& atlas, AssetStore<Image>& images,
                const WorldText& label, const glm::mat4& placement) {
  const float px = WORLD_TEXT_RASTER_SIZE;
  const std::vector<ShapedGlyph>& glyphs = font.shape(label.text, px);
  float width = 0.0f;
  for (const ShapedGlyph& glyph : glyphs)
    width += glyph.advance;
  // With an ascender of 36 and a descender of 12 the baseline lands at -12, and the line's box
  // spans from 24 down to -24.
  const FontMetrics metrics = font.metrics(px);
  // Pixels, y up, with the line's box centred on the origin.
  const float baseline = -(metrics.ascender - metrics.descender) / 2.0f;
  // A label of size 0.5 rasterised at 48 gives 1/96 unit per pixel, so a glyph 24 pixels wide
  // covers 0.25 units.
  const float per_pixel = label.size / px;
  float pen = -width / 2.0f;
  for (const ShapedGlyph& shaped : glyphs) {
    const std::optional<AtlasGlyph> glyph = atlas.glyph(font, images, shaped.glyph, px);
    if (glyph) {
      const float left = pen + shaped.offset.x + glyph->bearing.x;
      // Shaping offsets count downwards and y here points up, hence the subtraction.
      const float top = baseline - shaped.offset.y - glyph->bearing.y;
      const float right = left + glyph->size.x;
      const float bottom = top - glyph->size.y;
      const auto at = [&](float x, float y) {
        return glm::vec3(placement * glm::vec4(x * per_pixel, y * per_pixel, 0.0f, 1.0f));
      };
      list.quads.push_back({{at(left, bottom), at(right, bottom), at(right, top), at(left, top)},
                            glyph->uv_min,
                            glyph->uv_max,
                            label.color});
    }
    // Advances even when the atlas gave no glyph, so that the gap stays.
    pen += shaped.advance;
  }
}

}  // namespace

void world_text_system(World& world) {
  const WorldTextDrawList* current = world.resource<WorldTextDrawList>();
  const UiFont* font = world.resource<UiFont>();
  const auto labels =
      world.query<const WorldText, const WorldTransform, Optional<const EffectiveVisibility>>();
  // Mutable access is taken only when there are labels to place or old quads to clear.
  if (!current || (current->quads.empty() && labels.empty())) return;
  WorldTextDrawList& list = *world.resource_mut<WorldTextDrawList>();
  list.quads.clear();
  if (!font || !font->face || !world.has_resource<UiGlyphAtlas>() || !world.has_resource<AssetStore<Image>>())
    return;
  FontFace& face = *world.resource_mut<UiFont>()->face;
  GlyphAtlas& atlas = world.resource_mut<UiGlyphAtlas>()->atlas;
  AssetStore<Image>& images = *world.resource_mut<AssetStore<Image>>();
  // A glyph that makes the atlas grow moves the ones placed before it: the labels are then placed again.
  for (int pass = 0; pass < 3; ++pass) {
    const uint64_t generation = atlas.generation();
    list.quads.clear();
    for (auto [label, placement, visibility] : labels) {
      if (label.text.empty() || !std::isfinite(label.size) || label.size <= 0.0f) continue;
      if (visibility && !visibility->visible) continue;
      push_label(list, face, atlas, images, label, placement.matrix);
    }
    // An unchanged generation means that the texture coordinates gathered in this pass all still
    // hold.
    if (atlas.generation() == generation) break;
  }
  list.atlas = atlas.image();
}

void add_world_text(App& app) {
  app.init_resource<WorldTextDrawList>();
  app.declare_set<TransformPropagation>();  // placed after propagation when there is one
  // Running after propagation lets labels use this frame's matrices.
  app.add_systems(PostUpdate,
                  system<world_text_system>().after<TransformPropagation>().before<&ui_draw_list_system>());
}

}  // namespace engine
