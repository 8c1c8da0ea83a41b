#pragma once

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <optional>
#include <string>

namespace engine {

struct TextShadow {
  glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
  glm::vec2 offset{1.0f, 1.0f};  // UI pixels, right and down
  friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

// The text a node shows, in the UI font. "\n" starts a new line; lines wrap at spaces when they are
// wider than the space the layout has for them. The lines are placed at the start, the centre or the
// end of the node as its `justify_content` says.
struct UiText {
  std::string text{};
  float font_size = 18.0f;  // UI pixels; fractions are kept
  glm::vec4 color{1.0f};
  std::optional<TextShadow> shadow{};

  friend bool operator==(const UiText&, const UiText&) = default;
};

}  // namespace engine
