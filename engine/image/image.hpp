#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/handle.hpp"

namespace engine {

enum class ImageFormat : uint8_t { Rgba8Srgb, Rgba8Linear };

enum class AddressMode : uint8_t { ClampToEdge, Repeat, MirrorRepeat };
enum class FilterMode : uint8_t { Nearest, Linear };

// How a texture is sampled. The defaults are the loader's default settings.
struct ImageSampler {
  AddressMode address_u = AddressMode::ClampToEdge;
  AddressMode address_v = AddressMode::ClampToEdge;
  AddressMode address_w = AddressMode::ClampToEdge;
  FilterMode mag_filter = FilterMode::Linear;
  FilterMode min_filter = FilterMode::Linear;
  FilterMode mipmap_filter = FilterMode::Linear;
  float lod_min_clamp = 0.0f;
  float lod_max_clamp = 32.0f;
  uint16_t anisotropy_clamp = 1;

  friend bool operator==(const ImageSampler&, const ImageSampler&) = default;
};

// Tiling textures: repeat in U and V, clamp in W, nearest everywhere.
ImageSampler repeat_sampler();

// Pixels on the CPU, always 4 bytes per pixel, layer after layer. `cube_view` asks the renderer to view
// the six layers as a cube map (+X, -X, +Y, -Y, +Z, -Z). No sampler means the renderer's default.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t array_layers = 1;
  ImageFormat format = ImageFormat::Rgba8Srgb;
  bool cube_view = false;
  std::optional<ImageSampler> sampler;
  std::vector<uint8_t> pixels;
};

// Reserved: recognised by the renderer and UI as "no picture yet" and drawn as plain white.
inline constexpr Handle<Image> default_image{DEFAULT_IMAGE_ID};

// Settings given with `AssetServer::load` for an image.
struct ImageLoadSettings {
  std::optional<ImageSampler> sampler;
  bool srgb = true;

  friend bool operator==(const ImageLoadSettings&, const ImageLoadSettings&) = default;
};

// Equal settings give equal keys, so that asking again with them gives the same handle.
std::string settings_key(const ImageLoadSettings& settings);

// An image from raw RGBA8 bytes; refused when the byte count does not match the size, when a size is 0,
// or when a cube view is asked for without exactly six layers.
[[nodiscard]] std::optional<Image> make_image(uint32_t width, uint32_t height, uint32_t array_layers,
                                              ImageFormat format, std::vector<uint8_t> pixels,
                                              bool cube_view = false);

// A 1 x 1 image of one colour.
Image solid_image(uint8_t r, uint8_t g, uint8_t b, uint8_t a);

}  // namespace engine
