#pragma once
// The paperdoll's off-screen stage: what was last put on it, and the camera framing that the player sets by
// dragging and zooming. The framing outlives the character window; the stage's entities and image do not.

#include <glm/vec2.hpp>

#include <numbers>
#include <optional>
#include <string>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/image/image.hpp"
#include "shared/equipment.hpp"
#include "shared/records.hpp"

namespace client {

struct PaperdollStage {
  std::string class_name;                              // of the hero model last spawned (`class` is taken)
  shared::CharLook look;                               // of the hero model last spawned
  std::optional<engine::Handle<engine::Image>> image;  // the render target
  std::optional<engine::Entity> camera;
  std::optional<engine::Entity> model;
  std::optional<engine::Entity> light;
  std::optional<shared::EquipmentMap> last_equipment;  // last put on the model
  // A left-button drag orbits the camera and a right-button drag lifts the framing; each remembers where the
  // pointer was in the previous frame.
  bool orbiting = false;
  glm::vec2 orbit_last{0.0f, 0.0f};
  bool lifting = false;
  glm::vec2 lift_last{0.0f, 0.0f};
  float yaw = std::numbers::pi_v<float>;  // the camera faces the figure's front
  float distance = 3.6f;
  float height = 0.0f;  // added to the camera's look-at height
};

}  // namespace client
