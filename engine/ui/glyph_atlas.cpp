/*
 * Looks a glyph up by id and size, and on a miss rasterises it, finds a free corner and copies its
 * coverage into the shared image. `glyph` is the way in; `reserve` hands out space, filling a
 * shelf from left to right and opening the next one below. Both work on the same shelf position,
 * height and slot map, which are reset together whenever the image starts over.
 */
#include "engine/ui/glyph_atlas.hpp"

#include <cmath>
#include <cstring>

namespace engine {
namespace {

constexpr uint32_t PADDING = 1;  // keeps linear filtering from bleeding between neighbours

// Sizes are told apart to a quarter pixel; finer steps look the same and only fill the atlas.
uint64_t glyph_key(uint32_t glyph, float pixel_size) {
  // Rounds to the nearest quarter: 16.1 gives 64, as 16.0 does, while 16.2 gives 65. A negative
  // size counts as 0.
  const auto quarter = static_cast<uint64_t>(std::lround(std::max(0.0f, pixel_size) * 4.0f));
  return (quarter << 32) | glyph;
}

Image blank_image(uint32_t w, uint32_t h) {
  Image image;
  image.width = w;
  image.height = h;
  image.format = ImageFormat::Rgba8Linear;
  image.pixels.assign(std::size_t{w} * h * 4, 0);
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    image.pixels[i] = image.pixels[i + 1] = image.pixels[i + 2] = 255;
  return image;
}

}  // namespace

Result<glm::uvec2> GlyphAtlas::reserve(AssetStore<Image>& images, uint32_t w, uint32_t h) {
  // A handle whose image has left the store is kept and filled again, so its users see the new
  // image. The old slots describe pixels that are gone and are dropped.
  if (image_.is_null() || !images.contains(image_)) {
    if (image_.is_null()) image_ = make_handle<Image>();
    height_ = initial_height;
    images.insert(image_, blank_image(width, height_));
    shelf_x_ = shelf_y_ = shelf_height_ = 0;
    glyphs_.clear();
    ++generation_;
  }
  if (w + PADDING > width) return Failure{"glyph wider than the atlas"};
  if (shelf_x_ + w + PADDING > width) {
    shelf_y_ += shelf_height_;
    shelf_x_ = 0;
    shelf_height_ = 0;
  }
  if (shelf_y_ + h + PADDING > height_) {
    if (height_ * 2 <= largest_height) {
      Image* image = images.get_mut(image_);
      height_ *= 2;
      Image grown = blank_image(width, height_);
      std::memcpy(grown.pixels.data(), image->pixels.data(), image->pixels.size());
      *image = std::move(grown);
      // Pixels stay put while the height doubles, so v halves: row 128 is 0.25 of 512 and 0.125 of
      // 1024.
      for (auto& [key, slot] : glyphs_) {
        if (slot.glyph) slot.glyph->uv_min.y /= 2.0f, slot.glyph->uv_max.y /= 2.0f;
      }
      ++generation_;
    } else {
      images.insert(image_, blank_image(width, height_));
      shelf_x_ = shelf_y_ = shelf_height_ = 0;
      glyphs_.clear();
      ++generation_;
    }
    if (shelf_y_ + h + PADDING > height_) return Failure{"glyph taller than the atlas"};
  }
  const glm::uvec2 corner{shelf_x_, shelf_y_};
  shelf_x_ += w + PADDING;
  shelf_height_ = std::max(shelf_height_, h + PADDING);
  return corner;
}

std::optional<AtlasGlyph> GlyphAtlas::glyph(FontFace& font, AssetStore<Image>& images, uint32_t glyph,
                                            float pixel_size) {
  const uint64_t key = glyph_key(glyph, pixel_size);
  if (!image_.is_null() && images.contains(image_)) {
    if (const auto found = glyphs_.find(key); found != glyphs_.end()) return found->second.glyph;
  }
  // Uses the rounded size taken back from the key, so the bitmap does not depend on which of the
  // sizes sharing the key came first.
  const std::optional<GlyphBitmap> bitmap = font.rasterize(glyph, static_cast<float>(key >> 32) / 4.0f);
  Result<glm::uvec2> corner = bitmap && bitmap->width != 0 && bitmap->height != 0
                                  ? reserve(images, bitmap->width, bitmap->height)
                                  : Result<glm::uvec2>(Failure{"no picture for the glyph"});
  if (!corner) {
    // An empty slot remembers the miss, so that a space is not rasterised again on the next call.
    if (!image_.is_null()) glyphs_[key] = Slot{};
    return std::nullopt;
  }
  const uint32_t x = corner->x;
  const uint32_t y = corner->y;
  Image* image = images.get_mut(image_);
  for (uint32_t row = 0; row < bitmap->height; ++row) {
    for (uint32_t col = 0; col < bitmap->width; ++col) {
      const std::size_t at = (std::size_t{y + row} * width + x + col) * 4;
      image->pixels[at + 3] = bitmap->coverage[std::size_t{row} * bitmap->width + col];
    }
  }
  AtlasGlyph placed;
  placed.uv_min = {static_cast<float>(x) / width, static_cast<float>(y) / static_cast<float>(height_)};
  placed.uv_max = {static_cast<float>(x + bitmap->width) / width,
                   static_cast<float>(y + bitmap->height) / static_cast<float>(height_)};
  placed.size = {static_cast<float>(bitmap->width), static_cast<float>(bitmap->height)};
  placed.bearing = {static_cast<float>(bitmap->left), static_cast<float>(-bitmap->top)};
  glyphs_[key] = Slot{placed};
  return placed;
}

}  // namespace engine
