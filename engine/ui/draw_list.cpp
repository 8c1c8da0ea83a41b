#include "engine/ui/draw_list.hpp"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

#include "engine/assets/store.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/retained.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_font.hpp"
#include "engine/window/window.hpp"

namespace engine {
namespace {

bool overlaps(const UiBounds& a, const UiBounds& b) {
  return a.max.x > b.min.x && a.min.x < b.max.x && a.max.y > b.min.y && a.min.y < b.max.y;
}

void keep_visible(std::vector<UiQuad>& quads, const UiQuad& quad) {
  if (quad.clip.empty() || quad.rect.empty() || !overlaps(quad.rect, quad.clip)) return;
  quads.push_back(quad);
}

void push_batched(UiDrawList& list, const UiQuad& quad) {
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

// What drawing texts needs; all of it is there only when the UI has a font.
struct TextTools {
  FontFace* font = nullptr;
  GlyphAtlas* atlas = nullptr;
  AssetStore<Image>* images = nullptr;
  explicit operator bool() const { return font && atlas && images; }
};

void push_text(std::vector<UiQuad>& quads, TextTools& tools, const LayoutBox& box, const UiTextLayout& text,
               glm::vec2 shift, glm::vec4 color) {
  if (color.a <= 0.0f) return;
  const glm::vec2 origin = box.position + text.origin + shift;
  for (const PlacedGlyph& placed : text.layout.glyphs) {
    const std::optional<AtlasGlyph> glyph =
        tools.atlas->glyph(*tools.font, *tools.images, placed.glyph, text.layout.pixel_size);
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
    quad.texture = tools.atlas->image();
    keep_visible(quads, quad);
  }
}

// One node's quads, bottom first: its box, its picture, its text's shadow and its text.
void node_quads(const World& world, Entity e, const AssetStore<Image>* store, TextTools& tools,
                std::vector<UiQuad>& quads) {
  const LayoutBox* box = world.get<LayoutBox>(e);
  if (!box || !box->displayed || !overlaps(box->bounds(), box->clip)) return;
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
    keep_visible(quads, quad);
  }
  // A picture only for an image that is in the store: one still loading, or a render target already
  // released, shows the node's own box and nothing over it.
  if (const UiImage* image = world.get<UiImage>(e); image && image->image != default_image &&
                                                    image->tint.a > 0.0f && store &&
                                                    store->contains(image->image)) {
    UiQuad quad;
    quad.kind = UiQuad::Kind::Picture;
    const glm::vec2 inner_min = box->position + glm::vec2{box->border_left, box->border_top};
    const glm::vec2 inner_max = box->position + box->size - glm::vec2{box->border_right, box->border_bottom};
    quad.rect = {inner_min, inner_max};
    quad.clip = box->clip;
    quad.color = image->tint;
    quad.texture = image->image;
    keep_visible(quads, quad);
  }
  const UiText* text = world.get<UiText>(e);
  const UiTextLayout* laid = world.get<UiTextLayout>(e);
  if (text && laid && tools) {
    if (text->shadow)
      push_text(quads, tools, *box, *laid, text->shadow->offset * box->scale, text->shadow->color);
    push_text(quads, tools, *box, *laid, {0.0f, 0.0f}, text->color);
  }
}

// Builds the quads of every tree that asks for it. False when the atlas moved glyphs meanwhile, which
// makes the quads built before stale.
bool rebuild_trees(World& world, UiRetained& kept) {
  TextTools tools;
  const AssetStore<Image>* store = world.resource<AssetStore<Image>>();
  for (UiTreeCache& tree : kept.trees) {
    if (!tree.rebuild_quads) continue;
    // Glyphs are added to the atlas on first use, so its tools are taken for writing only now.
    if (!tools.atlas) {
      UiFont* font =
          world.resource<UiFont>() && world.resource<UiFont>()->face ? world.resource_mut<UiFont>() : nullptr;
      UiGlyphAtlas* atlas = world.resource<UiGlyphAtlas>() ? world.resource_mut<UiGlyphAtlas>() : nullptr;
      tools = {font ? &*font->face : nullptr, atlas ? &atlas->atlas : nullptr,
               world.resource<AssetStore<Image>>() ? world.resource_mut<AssetStore<Image>>() : nullptr};
      store = tools.images ? tools.images : store;
    }
    for (UiLayer& layer : tree.layers) {
      layer.quads.clear();
      for (const Entity e : layer.nodes)
        node_quads(world, e, store, tools, layer.quads);
      layer.redrawn = true;
      kept.nodes_drawn_anew += static_cast<uint32_t>(layer.nodes.size());
    }
    tree.rebuild_quads = false;
  }
  const uint64_t generation = tools.atlas ? tools.atlas->generation() : kept.atlas_generation;
  const bool settled = generation == kept.atlas_generation;
  kept.atlas_generation = generation;
  return settled;
}

// Puts the list together from every layer in draw order.
void assemble(UiDrawList& list, UiRetained& kept) {
  list.clear();
  for (const auto& [t, l] : kept.order) {
    UiLayer& layer = kept.trees[t].layers[l];
    layer.list_first = static_cast<uint32_t>(list.quads.size());
    layer.list_count = static_cast<uint32_t>(layer.quads.size());
    for (const UiQuad& quad : layer.quads)
      push_batched(list, quad);
  }
}

// Writes the layers drawn anew over their old quads, which keeps the batches as they were when each
// quad keeps its texture (a moving label). False, with nothing written, when that does not hold.
bool patch(UiDrawList& list, const UiRetained& kept) {
  for (const auto& [t, l] : kept.order) {
    const UiLayer& layer = kept.trees[t].layers[l];
    if (!layer.redrawn) continue;
    if (layer.quads.size() != layer.list_count || layer.list_first + layer.list_count > list.quads.size())
      return false;
    for (uint32_t i = 0; i < layer.list_count; ++i) {
      if (layer.quads[i].texture != list.quads[layer.list_first + i].texture) return false;
    }
  }
  for (const auto& [t, l] : kept.order) {
    const UiLayer& layer = kept.trees[t].layers[l];
    if (layer.redrawn)
      std::copy(layer.quads.begin(), layer.quads.end(), list.quads.begin() + layer.list_first);
  }
  return true;
}

}  // namespace

void ui_draw_list_system(World& world) {
  UiRetained* kept = world.resource<UiRetained>() ? world.resource_mut<UiRetained>() : nullptr;
  const UiDrawList* current = world.resource<UiDrawList>();
  if (!current) return;
  glm::vec2 viewport = current->viewport;
  if (const Window* window = world.resource<Window>()) {
    viewport = {static_cast<float>(window->resolution.physical_width),
                static_cast<float>(window->resolution.physical_height)};
  }
  if (!kept) {
    if (!current->quads.empty() || current->viewport != viewport) {
      UiDrawList* list = world.resource_mut<UiDrawList>();
      list->clear();
      list->viewport = viewport;
    }
    return;
  }
  kept->nodes_drawn_anew = 0;
  const UiGlyphAtlas* atlas = world.resource<UiGlyphAtlas>();
  const auto redraw_all = [&kept] {
    for (UiTreeCache& tree : kept->trees)
      tree.rebuild_quads = true;
  };
  if (atlas && atlas->atlas.generation() != kept->atlas_generation) redraw_all();
  // A glyph that did not fit makes the atlas grow or start over; one more pass then finds every glyph
  // where it now is. Past a few passes the atlas is thrashing: this frame shows what it has, and the
  // next one draws every tree again.
  for (int pass = 0; pass < 3 && !rebuild_trees(world, *kept); ++pass)
    redraw_all();
  bool redrawn = false;
  for (const auto& [t, l] : kept->order)
    redrawn = redrawn || kept->trees[t].layers[l].redrawn;
  if (!redrawn && !kept->order_changed && current->viewport == viewport) return;

  UiDrawList* list = world.resource_mut<UiDrawList>();
  if (kept->order_changed || list->viewport != viewport || !patch(*list, *kept)) assemble(*list, *kept);
  list->viewport = viewport;
  kept->order_changed = false;
  for (const auto& [t, l] : kept->order)
    kept->trees[t].layers[l].redrawn = false;
}

}  // namespace engine
