#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ui/font_face.hpp"

namespace engine {

struct PlacedGlyph {
  uint32_t glyph = 0;
  glm::vec2 pen{0.0f};  // on the baseline, from the line's left end and the block's top
  friend bool operator==(const PlacedGlyph&, const PlacedGlyph&) = default;
};

struct TextLine {
  uint32_t first_glyph = 0;
  uint32_t glyph_count = 0;
  float width = 0.0f;
  friend bool operator==(const TextLine&, const TextLine&) = default;
};

// Text broken into lines at "\n" and, when `max_width` is given, at spaces where a line would be wider;
// a word wider than `max_width` keeps a line of its own. Sizes are in the pixels the text was shaped at.
struct TextLayout {
  std::vector<PlacedGlyph> glyphs{};
  std::vector<TextLine> lines{};
  glm::vec2 size{0.0f};
  float pixel_size = 0.0f;

  friend bool operator==(const TextLayout&, const TextLayout&) = default;
};

TextLayout layout_text(FontFace& font, std::string_view text, float pixel_size,
                       std::optional<float> max_width);
// The size `layout_text` would give, without keeping the glyphs.
glm::vec2 measure_text(FontFace& font, std::string_view text, float pixel_size,
                       std::optional<float> max_width);

}  // namespace engine
