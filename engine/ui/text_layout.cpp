/*
 * Breaks shaped text into lines, then either places the glyphs or only sums up the size. Both
 * public functions run the same walk: the text is cut at "\n", each paragraph is shaped as a
 * whole, and its words fill the lines greedily. A finished line reaches the caller's callback as a
 * range of that paragraph's glyphs and a width. Because the walk is shared, a measured size and a
 * later layout break the same way when given the same font, pixel size and limit.
 */
#include "engine/ui/text_layout.hpp"

#include <algorithm>

namespace engine {
namespace {

// Room for the rounding of a width that was measured and is now given back as the limit.
constexpr float WIDTH_SLACK = 0.01f;

// Calls `emit(glyphs, first, end, width)` for every line of one paragraph (text without "\n").
template <class Emit>
void break_paragraph(const std::vector<ShapedGlyph>& glyphs, std::string_view text,
                     std::optional<float> max_width, Emit&& emit) {
  // `cluster` serves as a byte index into `text`, so `text` must be the very paragraph the glyphs
  // were shaped from.
  const auto is_space = [&](const ShapedGlyph& g) {
    return g.cluster < text.size() && text[g.cluster] == ' ';
  };
  const std::size_t count = glyphs.size();
  std::size_t line_first = 0;
  std::size_t line_end = 0;  // past the last word placed on the line
  float line_width = 0.0f;   // up to line_end
  std::size_t at = 0;
  // With a limit of 80, words of 30, 40 and 20 and spaces of 5: 30 + 5 + 40 = 75 fits, 75 + 5 + 20
  // = 100 does not, so a line of 75 is emitted and the next starts at 20.
  while (at < count) {
    // One segment: the spaces before a word, then the word.
    float space_width = 0.0f;
    while (at < count && is_space(glyphs[at]))
      space_width += glyphs[at++].advance;
    const std::size_t word_first = at;
    float word_width = 0.0f;
    while (at < count && !is_space(glyphs[at]))
      word_width += glyphs[at++].advance;
    if (word_first == at) break;  // trailing spaces end the paragraph and take no width
    const bool line_has_word = line_end > line_first;
    if (line_has_word && max_width && line_width + space_width + word_width > *max_width + WIDTH_SLACK) {
      emit(line_first, line_end, line_width);
      // The spaces at the break belong to neither line: the old one ended before them, the new one
      // starts after them.
      line_first = word_first;
      line_end = at;
      line_width = word_width;
    } else {
      line_end = at;
      line_width += space_width + word_width;
    }
  }
  // Also runs for a paragraph without words, with an empty range and width 0, so a blank line
  // keeps its height.
  emit(line_first, line_end, line_width);
}

template <class OnParagraphLine>
void for_each_line(FontFace& font, std::string_view text, float pixel_size, std::optional<float> max_width,
                   OnParagraphLine&& on_line) {
  std::size_t start = 0;
  while (true) {
    const std::size_t stop = text.find('\n', start);
    const std::string_view paragraph =
        text.substr(start, stop == std::string_view::npos ? text.size() - start : stop - start);
    const std::vector<ShapedGlyph>& glyphs = font.shape(paragraph, pixel_size);
    break_paragraph(glyphs, paragraph, max_width, [&](std::size_t first, std::size_t end, float width) {
      on_line(glyphs, first, end, width);
    });
    if (stop == std::string_view::npos) break;
    // After a final "\n" this equals the text's size, which `find` and `substr` accept: "a\n"
    // gives two lines, the second empty.
    start = stop + 1;
  }
}

}  // namespace

TextLayout layout_text(FontFace& font, std::string_view text, float pixel_size,
                       std::optional<float> max_width) {
  TextLayout out;
  out.pixel_size = pixel_size;
  if (text.empty()) return out;
  const FontMetrics metrics = font.metrics(pixel_size);
  float top = 0.0f;
  for_each_line(font, text, pixel_size, max_width,
                [&](const std::vector<ShapedGlyph>& glyphs, std::size_t first, std::size_t end, float width) {
                  TextLine line{static_cast<uint32_t>(out.glyphs.size()), 0, width};
                  float pen = 0.0f;
                  for (std::size_t i = first; i < end; ++i) {
                    const ShapedGlyph& g = glyphs[i];
                    out.glyphs.push_back({g.glyph, {pen + g.offset.x, top + metrics.ascender + g.offset.y}});
                    pen += g.advance;
                  }
                  line.glyph_count = static_cast<uint32_t>(out.glyphs.size()) - line.first_glyph;
                  out.lines.push_back(line);
                  out.size.x = std::max(out.size.x, width);
                  top += metrics.line_height;
                });
  out.size.y = top;
  return out;
}

glm::vec2 measure_text(FontFace& font, std::string_view text, float pixel_size,
                       std::optional<float> max_width) {
  // The walk would report one empty line here; returning early matches `layout_text`, which gives
  // an empty text no lines.
  if (text.empty()) return {0.0f, 0.0f};
  glm::vec2 size{0.0f};
  std::size_t lines = 0;
  for_each_line(font, text, pixel_size, max_width, [&](const auto&, std::size_t, std::size_t, float width) {
    size.x = std::max(size.x, width);
    ++lines;
  });
  size.y = static_cast<float>(lines) * font.metrics(pixel_size).line_height;
  return size;
}

}  // namespace engine
