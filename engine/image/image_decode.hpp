#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/image/image.hpp"

namespace engine {

// PNG or JPEG bytes to RGBA8, with the settings' colour space and sampler; none and a reason otherwise.
[[nodiscard]] std::optional<Image> decode_image(std::span<const uint8_t> bytes,
                                                const ImageLoadSettings& settings, std::string& error);

}  // namespace engine
