#pragma once
// The one world camera, spawned at start-up and kept for the whole process: in the game it follows the
// own character from a fixed offset, or orbits it in the character view, kept clear of hills and roofs.

#include <optional>
#include <span>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "client/app/state.hpp"
#include "client/world/camera_zoom.hpp"
#include "client/world/entities.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/input/events.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/key_code.hpp"
#include "engine/transform/transform.hpp"
#include "shared/snapshot.hpp"

namespace client {

struct GameCamera {};

inline constexpr glm::vec3 CAMERA_START{169.9f, 22.0f, 509.9f};
inline constexpr glm::vec3 CAMERA_START_FOCUS{160.0f, 0.0f, 500.0f};
inline constexpr float LOOK_AT_HEIGHT = 1.2f;

inline constexpr float ORBIT_DRAG_RATE = 0.01f;  // radians per unit of mouse motion
inline constexpr float ORBIT_PITCH_MIN = 0.1f;
inline constexpr float ORBIT_PITCH_MAX = 1.35f;
inline constexpr float ORBIT_WHEEL_STEP = 1.5f;
inline constexpr float ORBIT_DIST_MIN = 1.5f;
inline constexpr float ORBIT_DIST_MAX = 60.0f;
inline constexpr float ORBIT_CLEARANCE = 0.5f;
inline constexpr float ORBIT_HOUSE_CLEARANCE = 5.0f;

struct CharView {
  float yaw = 0.0f;    // the camera sits at (sin yaw, cos yaw) from the character on the ground plane
  float pitch = 0.0f;  // above the horizontal
  float dist = 6.0f;
  bool active = false;  // the character view replaces the follow camera

  // Shows the view from where the follow camera stands; TOVRANE_CHARVIEW_PITCH and _DIST can override
  // the pitch and distance.
  void enter();
  // The same from a given offset and overrides; the overrides are clamped to the orbit's ranges.
  void enter(glm::vec3 offset, std::optional<float> pitch_override, std::optional<float> dist_override);
};

// Start-up: the game camera at its first pose; not a game entity, so it survives every stay.
void setup_camera(engine::Deferred commands);

// Where the orbit puts the camera around `focus`: at least the clearance above the ground, more within
// a house's footprint or the ring of tiles around it.
glm::vec3 orbit_position(const CharView& view, glm::vec3 focus,
                         std::span<const shared::HouseSnapshot> houses);

// A camera at `position` looking at the point above `focus`.
engine::Transform looking_at(glm::vec3 position, glm::vec3 focus);

void camera_follow(
    engine::Query<const engine::Transform, engine::With<LocalPlayer>, engine::Without<GameCamera>> players,
    engine::Query<engine::Transform, engine::With<GameCamera>> cameras,
    engine::Resource<const CameraZoom> zoom, engine::Resource<const CharView> view,
    engine::Resource<const WorldState> world);

// Dragging with either button turns the orbit; the wheel moves it nearer or farther.
void charview_orbit(engine::Resource<CharView> view, engine::Receive<engine::MotionEvent> motions,
                    engine::Resource<const engine::InputState<engine::MouseButton>> buttons,
                    engine::Receive<engine::WheelEvent> wheels);

}  // namespace client
