/*
 * Decodes an encoded picture from memory with stb_image into an `Image` of four bytes per pixel.
 * It reads the header first, checks the size, and only then decodes and copies the pixels; each
 * refusal returns a `Failure` with a reason.
 */
#include <stb_image.h>

#include <limits>
#include <memory>

#include "engine/image/image_decode.hpp"

namespace engine {

namespace {
// Larger pictures than this are refused before decoding, so a forged header cannot ask for gigabytes.
constexpr int MAX_SIDE = 16384;

// Memory from stb_image must go back through its own free function.
struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
}  // namespace

Result<Image> decode_image(std::span<const uint8_t> bytes, const ImageLoadSettings& settings) {
  // stb_image takes the length as an `int`, so a larger span would not survive the cast below.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return Failure{"not an image"};
  }
  const int size = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels)) {
    return Failure{std::string("not a readable image: ") +
                   (stbi_failure_reason() ? stbi_failure_reason() : "unknown")};
  }
  if (width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE) {
    return Failure{"image too large"};
  }
  // The final 4 forces RGBA whatever the file holds; `channels` still reports the file's own
  // count.
  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4));
  if (!pixels) {
    return Failure{std::string("image decode failed: ") +
                   (stbi_failure_reason() ? stbi_failure_reason() : "unknown")};
  }
  Image image;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  // Only labels the pixels; no values are converted.
  image.format = settings.srgb ? ImageFormat::Rgba8Srgb : ImageFormat::Rgba8Linear;
  image.sampler = settings.sampler;
  // A 2 x 3 picture gives 24 bytes.
  const std::size_t count = std::size_t{image.width} * image.height * 4;
  image.pixels.assign(pixels.get(), pixels.get() + count);
  return image;
}

}  // namespace engine
