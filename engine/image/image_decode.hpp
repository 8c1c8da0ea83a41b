#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/app/result.hpp"
#include "engine/image/image.hpp"

namespace engine {

// PNG or JPEG bytes to RGBA8, with the settings' colour space and sampler, or why not.
Result<Image> decode_image(std::span<const uint8_t> bytes, const ImageLoadSettings& settings);

}  // namespace engine
