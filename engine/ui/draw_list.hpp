#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/world.hpp"
#include "engine/image/image.hpp"
#include "engine/ui/layout_box.hpp"

namespace engine {

// One rectangle to draw, physical pixels. A box has a fill, a border of four widths in its own colour
// and rounded corners; a glyph takes its coverage from the atlas; a picture samples its image.
struct UiQuad {
  enum class Kind : uint8_t { Box, Glyph, Picture };
  Kind kind = Kind::Box;
  UiBounds rect{};
  UiBounds clip{};
  glm::vec4 color{1.0f};  // fill, glyph colour or tint (sRGB)
  glm::vec4 border_color{0.0f};
  glm::vec4 border{0.0f};  // left, right, top, bottom
  glm::vec4 radius{0.0f};  // top-left, top-right, bottom-right, bottom-left
  glm::vec2 uv_min{0.0f};
  glm::vec2 uv_max{1.0f};
  Handle<Image> texture{};  // null for boxes
  friend bool operator==(const UiQuad&, const UiQuad&) = default;
};

// A run of quads drawn with one call: boxes fit any batch, glyphs and pictures need its texture.
struct UiBatch {
  Handle<Image> texture{};
  uint32_t first = 0;
  uint32_t count = 0;
  friend bool operator==(const UiBatch&, const UiBatch&) = default;
};

// The frame's UI, bottom first (a resource built on the CPU after the layout, drawn by the GL pass).
struct UiDrawList {
  std::vector<UiQuad> quads{};
  std::vector<UiBatch> batches{};
  glm::vec2 viewport{0.0f};

  friend bool operator==(const UiDrawList&, const UiDrawList&) = default;
  void clear() {
    quads.clear();
    batches.clear();
  }
};

// Builds `UiDrawList` in `UiStack` order (post-update, after the layout). A tree keeps its quads until
// the layout says it changed, and an unchanged UI leaves the list untouched.
void ui_draw_list_system(World& world);

}  // namespace engine
