#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/app/result.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/store.hpp"
#include "engine/image/image.hpp"
#include "engine/ui/font_face.hpp"

namespace engine {

struct AtlasGlyph {
  glm::vec2 uv_min{0.0f};
  glm::vec2 uv_max{0.0f};
  glm::vec2 size{0.0f};     // pixels
  glm::vec2 bearing{0.0f};  // from the pen on the baseline to the bitmap's top-left corner, y down
};

// Rasterised glyphs packed in rows into one image asset (white, coverage in alpha), added on first use.
// When the image is full it grows; past its largest size it starts over empty.
class GlyphAtlas {
 public:
  static constexpr uint32_t width = 1024;
  static constexpr uint32_t initial_height = 512;
  static constexpr uint32_t largest_height = 4096;

  // None for a glyph without pixels (a space) or one that cannot be rasterised.
  [[nodiscard]] std::optional<AtlasGlyph> glyph(FontFace& font, AssetStore<Image>& images, uint32_t glyph,
                                                float pixel_size);
  Handle<Image> image() const { return image_; }
  std::size_t glyph_count() const { return glyphs_.size(); }
  // Rises whenever glyphs already handed out move (the image grew) or vanish (it started over), so that
  // quads kept from before know to ask again.
  uint64_t generation() const { return generation_; }

 private:
  struct Slot {
    std::optional<AtlasGlyph> glyph;
  };
  // The top-left corner of a free w × h area, growing or restarting the atlas when it is full.
  Result<glm::uvec2> reserve(AssetStore<Image>& images, uint32_t w, uint32_t h);

  Handle<Image> image_;
  uint32_t height_ = 0;
  uint32_t shelf_x_ = 0;
  uint32_t shelf_y_ = 0;
  uint32_t shelf_height_ = 0;
  uint64_t generation_ = 0;
  std::unordered_map<uint64_t, Slot> glyphs_;
};

// The UI's atlas (a resource).
struct UiGlyphAtlas {
  GlyphAtlas atlas{};
};

}  // namespace engine
