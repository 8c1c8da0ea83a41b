#pragma once

#include <glm/vec2.hpp>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// One glyph of a shaped run, in pixels at the size it was shaped for.
struct ShapedGlyph {
  uint32_t glyph = 0;    // 0 is the font's missing-glyph box
  uint32_t cluster = 0;  // byte offset of its first character in the run's text
  float advance = 0.0f;
  glm::vec2 offset{0.0f};  // from the pen, y down
};

struct FontMetrics {
  float ascender = 0.0f;   // above the baseline
  float descender = 0.0f;  // below it, positive
  float line_height = 0.0f;
};

// A glyph's coverage, one byte per pixel, rows from the top; `left`/`top` place it from the pen at the
// baseline (top is upward).
struct GlyphBitmap {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t left = 0;
  int32_t top = 0;
  std::vector<uint8_t> coverage{};
};

// A font file opened for shaping (HarfBuzz) and rasterising (FreeType). Shaped runs are cached per text
// and size; `trim_cache` drops the runs nobody asked for since the trim before, so texts that change
// every frame (a frame counter) do not pile up. A size that is not a positive number up to 1024 pixels
// shapes and rasterises to nothing.
class FontFace {
 public:
  [[nodiscard]] static std::optional<FontFace> open(const std::filesystem::path& path);

  FontFace(FontFace&&) noexcept;
  FontFace& operator=(FontFace&&) noexcept;
  ~FontFace();

  FontMetrics metrics(float pixel_size) const;
  // One line of text (no line breaks inside), shaped left to right.
  const std::vector<ShapedGlyph>& shape(std::string_view text, float pixel_size);
  [[nodiscard]] std::optional<GlyphBitmap> rasterize(uint32_t glyph, float pixel_size);

  void trim_cache();
  std::size_t cached_runs() const;
  // Tells one opened font from another, so that a UI can notice that its font was replaced.
  const void* identity() const { return impl_.get(); }

 private:
  struct Impl;
  explicit FontFace(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
