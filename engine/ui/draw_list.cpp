#include "engine/ui/draw_list.hpp"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

#include "engine/assets/store.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_font.hpp"
#include "engine/window/window.hpp"

namespace engine {
namespace {

bool overlaps(const UiBounds& a, const UiBounds& b) {
  return a.max.x > b.min.x && a.min.x < b.max.x && a.max.y > b.min.y && a.min.y < b.max.y;
}

void push(UiDrawList& list, const UiQuad& quad) {
  if (quad.clip.empty() || quad.rect.empty() || !overlaps(quad.rect, quad.clip)) return;
  const auto index = static_cast<uint32_t>(list.quads.size());
  list.quads.push_back(quad);
  if (!list.batches.empty()) {
    UiBatch& last = list.batches.back();
    if (quad.texture.is_null() || last.texture == quad.texture || last.texture.is_null()) {
      if (last.texture.is_null()) last.texture = quad.texture;
      ++last.count;
      return;
    }
  }
  list.batches.push_back({quad.texture, index, 1});
}

glm::vec4 corner_radii(const BorderRadius& radius, const LayoutBox& box) {
  const float most = std::min(box.size.x, box.size.y) / 2.0f;
  const auto one = [&](float r) { return std::clamp(r * box.scale, 0.0f, most); };
  return {one(radius.top_left), one(radius.top_right), one(radius.bottom_right), one(radius.bottom_left)};
}

void push_text(UiDrawList& list, GlyphAtlas& atlas, FontFace& font, AssetStore<Image>& images, const LayoutBox& box,
               const UiTextLayout& text, glm::vec2 shift, glm::vec4 color) {
  if (color.a <= 0.0f) return;
  const glm::vec2 origin = box.position + text.origin + shift;
  for (const PlacedGlyph& placed : text.layout.glyphs) {
    const std::optional<AtlasGlyph> glyph = atlas.glyph(font, images, placed.glyph, text.layout.pixel_size);
    if (!glyph) continue;
    // Whole pixels keep the glyphs as sharp as they were rasterised.
    const glm::vec2 corner = glm::floor(origin + placed.pen + glyph->bearing + 0.5f);
    UiQuad quad;
    quad.kind = UiQuad::Kind::Glyph;
    quad.rect = {corner, corner + glyph->size};
    quad.clip = box.clip;
    quad.color = color;
    quad.uv_min = glyph->uv_min;
    quad.uv_max = glyph->uv_max;
    quad.texture = atlas.image();
    push(list, quad);
  }
}

}  // namespace

void ui_draw_list_system(World& world) {
  UiDrawList* list = world.resource_mut<UiDrawList>();
  const UiStack* stack = world.resource<UiStack>();
  if (!list) return;
  list->clear();
  if (const Window* window = world.resource<Window>()) {
    list->viewport = {static_cast<float>(window->resolution.physical_width),
                      static_cast<float>(window->resolution.physical_height)};
  }
  if (!stack) return;
  UiFont* font = world.resource_mut<UiFont>();
  UiGlyphAtlas* atlas = world.resource_mut<UiGlyphAtlas>();
  AssetStore<Image>* images = world.resource_mut<AssetStore<Image>>();

  for (const Entity e : stack->order) {
    const LayoutBox* box = world.get<LayoutBox>(e);
    if (!box || !box->displayed || !overlaps(box->bounds(), box->clip)) continue;
    const BackgroundColor* background = world.get<BackgroundColor>(e);
    const BorderColor* border_color = world.get<BorderColor>(e);
    const bool has_border = border_color && border_color->color.a > 0.0f &&
                            (box->border_left > 0.0f || box->border_right > 0.0f || box->border_top > 0.0f ||
                             box->border_bottom > 0.0f);
    if ((background && background->color.a > 0.0f) || has_border) {
      UiQuad quad;
      quad.rect = box->bounds();
      quad.clip = box->clip;
      quad.color = background ? background->color : glm::vec4{0.0f};
      if (has_border) {
        quad.border_color = border_color->color;
        quad.border = {box->border_left, box->border_right, box->border_top, box->border_bottom};
      }
      if (const BorderRadius* radius = world.get<BorderRadius>(e)) quad.radius = corner_radii(*radius, *box);
      push(*list, quad);
    }
    if (const UiImage* image = world.get<UiImage>(e);
        image && image->image != default_image && !image->image.is_null() && image->tint.a > 0.0f) {
      UiQuad quad;
      quad.kind = UiQuad::Kind::Picture;
      const glm::vec2 inner_min = box->position + glm::vec2{box->border_left, box->border_top};
      const glm::vec2 inner_max = box->position + box->size - glm::vec2{box->border_right, box->border_bottom};
      quad.rect = {inner_min, inner_max};
      quad.clip = box->clip;
      quad.color = image->tint;
      quad.texture = image->image;
      push(*list, quad);
    }
    const UiText* text = world.get<UiText>(e);
    const UiTextLayout* laid = world.get<UiTextLayout>(e);
    if (text && laid && font && font->face && atlas && images) {
      if (text->shadow) {
        push_text(*list, atlas->atlas, *font->face, *images, *box, *laid, text->shadow->offset * box->scale,
                  text->shadow->color);
      }
      push_text(*list, atlas->atlas, *font->face, *images, *box, *laid, {0.0f, 0.0f}, text->color);
    }
  }
}

}  // namespace engine
