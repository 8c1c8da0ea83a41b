#pragma once

#include <optional>

#include "engine/ui/font_face.hpp"

namespace engine {

// The one font every UI text uses (a resource). Without a font file texts take no room and draw nothing.
struct UiFont {
  std::optional<FontFace> face{};
};

}  // namespace engine
