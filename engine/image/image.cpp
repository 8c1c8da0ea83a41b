/*
 * Builds images and samplers in memory and turns load settings into a text key. `make_image`
 * checks sizes against the bytes it is given, while `solid_image` fills in a known good shape
 * directly.
 */
#include "engine/image/image.hpp"

#include <fmt/format.h>
#include <utility>

namespace engine {

ImageSampler repeat_sampler() {
  ImageSampler sampler;
  sampler.address_u = AddressMode::Repeat;
  sampler.address_v = AddressMode::Repeat;
  sampler.address_w = AddressMode::ClampToEdge;
  sampler.mag_filter = FilterMode::Nearest;
  sampler.min_filter = FilterMode::Nearest;
  sampler.mipmap_filter = FilterMode::Nearest;
  return sampler;
}

std::string settings_key(const ImageLoadSettings& settings) {
  std::string key = settings.srgb ? "srgb" : "linear";
  // No sampler and an explicit default sampler give different keys. `repeat_sampler()` with sRGB
  // starts "srgb|1,1,0,0,0,0,". A field added to the settings or sampler must be added here too,
  // or differing settings would share a key.
  if (const auto& s = settings.sampler) {
    key += fmt::format(
        "|{},{},{},{},{},{},{},{},{}", static_cast<int>(s->address_u), static_cast<int>(s->address_v),
        static_cast<int>(s->address_w), static_cast<int>(s->mag_filter), static_cast<int>(s->min_filter),
        static_cast<int>(s->mipmap_filter), s->lod_min_clamp, s->lod_max_clamp, s->anisotropy_clamp);
  }
  return key;
}

std::optional<Image> make_image(uint32_t width, uint32_t height, uint32_t array_layers, ImageFormat format,
                                std::vector<uint8_t> pixels, bool cube_view) {
  if (width == 0 || height == 0 || array_layers == 0) return std::nullopt;
  if (cube_view && array_layers != 6) return std::nullopt;
  // Widening the first factor keeps the product in 64 bits; 65536 x 65536 would wrap to 0 in 32.
  const uint64_t expected = uint64_t{width} * height * array_layers * 4;
  if (pixels.size() != expected) return std::nullopt;
  Image image;
  image.width = width;
  image.height = height;
  image.array_layers = array_layers;
  image.format = format;
  image.cube_view = cube_view;
  image.pixels = std::move(pixels);
  return image;
}

Image solid_image(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  Image image;
  image.width = 1;
  image.height = 1;
  image.pixels = {r, g, b, a};
  return image;
}

}  // namespace engine
