#pragma once
// The world input's resources: the last movement request, who owns the keyboard, whether the pointer is
// over the HUD, the last pick and the deed being placed.

#include <optional>

#include <glm/vec2.hpp>

#include "client/world/entities.hpp"
#include "engine/ecs/entity.hpp"
#include "shared/kinds.hpp"

namespace client {

struct MoveInput {
  glm::vec2 dir{0.0f};  // the direction last sent to the server
  bool running = true;
};

// True while a text field or the chat input owns the keyboard.
struct KeyboardCaptured {
  bool value = false;
};

// The pointer hovers or presses a HUD node that keeps clicks from the world; the HUD writes it before the
// world looks at a click.
struct UiHovered {
  bool value = false;
};

// What a click in the world hit; describes only the frame it was made in.
struct PickResult {
  std::optional<EntityId> picked;  // a tree or boulder comes as EntityId::Node with its tile
  glm::vec2 pos{0.0f};             // the ground position (x, z) of what was picked
  bool missed = false;             // a click happened and hit nothing
};

// The house being placed from a deed, and the ghost and hint that show it.
struct PlacingDeed {
  std::optional<engine::Entity> ghost;
  std::optional<engine::Entity> hint;
  shared::HouseKind kind = shared::HouseKind::House;
  bool active = false;
  bool skip_click = false;  // the right click that started placing must not also cancel it
  bool rotated = false;     // turned a quarter: facing East, width and depth swapped
};

}  // namespace client
