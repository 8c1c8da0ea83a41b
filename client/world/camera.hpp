#pragma once
// The one world camera, spawned at start-up and kept for the whole process, and the character view's
// orbit values.

#include <glm/vec3.hpp>

#include "engine/ecs/deferred.hpp"

namespace client {

struct GameCamera {};

inline constexpr glm::vec3 CAMERA_START{169.9f, 22.0f, 509.9f};
inline constexpr glm::vec3 CAMERA_START_FOCUS{160.0f, 0.0f, 500.0f};

struct CharView {
  float yaw = 0.0f;    // the camera sits at (sin yaw, cos yaw) from the character on the ground plane
  float pitch = 0.0f;  // above the horizontal
  float dist = 6.0f;
  bool active = false;  // the character view replaces the follow camera
};

// Start-up: the game camera at its first pose; not a game entity, so it survives every stay.
void setup_camera(engine::Deferred commands);

}  // namespace client
