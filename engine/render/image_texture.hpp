#pragma once

#include <cstdint>
#include <optional>

#include "engine/assets/handle.hpp"
#include "engine/ecs/world.hpp"
#include "engine/image/image.hpp"

namespace engine {

// The GL texture (a GL_TEXTURE_2D name) showing an image, for drawing it in an overlay pass: uploaded
// from the image store on first use and again when the image changes; a camera's target image is the
// texture it draws into, top row first like every loaded image. The reserved default image, a null
// handle or an image still loading give a white texture. None without a GL context.
std::optional<uint32_t> image_texture(World& world, Handle<Image> image);

}  // namespace engine
