#pragma once
// The world input's resources: the last movement request, who owns the keyboard, the last pick and the
// deed being placed.

#include <optional>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "client/world/entities.hpp"

namespace client {

struct MoveInput {
  glm::vec2 dir{0.0f};  // the direction last sent to the server
  bool running = true;
};

// True while a text field or the chat input owns the keyboard.
struct KeyboardCaptured {
  bool value = false;
};

struct PickResult {
  struct Picked {
    EntityId id;
    glm::vec3 ground{0.0f};
  };
  std::optional<Picked> picked;  // the object of the last click, if any
  bool miss = false;
};

struct PlacingDeed {
  std::optional<std::string> deed;  // the deed item being placed
};

}  // namespace client
