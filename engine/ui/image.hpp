#pragma once

#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/image/image.hpp"

namespace engine {

// A picture filling the node inside its border, multiplied by `tint`. Any image works, a camera's render
// target included; the reserved default image draws nothing (a placeholder until the real one is set).
// Without a width or height of its own the node takes the image's size in UI pixels.
struct UiImage {
  Handle<Image> image = default_image;
  glm::vec4 tint{1.0f};

  friend bool operator==(const UiImage&, const UiImage&) = default;
};

}  // namespace engine
