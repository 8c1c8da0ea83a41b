#pragma once
// The scale of the follow camera's offset, changed with the wheel in the game.

#include "engine/app/system_param.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/input/events.hpp"

namespace client {

inline constexpr float CAMERA_ZOOM_STEP = 0.08f;  // per wheel unit
inline constexpr float CAMERA_ZOOM_MIN = 0.08f;
inline constexpr float CAMERA_ZOOM_MAX = 1.8f;

struct CameraZoom {
  float value = 1.0f;
};

struct CharView;

// Scrolling up (positive) brings the camera closer.
float zoomed(float zoom, float wheel_y);

// In the character view the wheel belongs to the orbit; its events are consumed without effect.
void camera_zoom(engine::Receive<engine::WheelEvent> wheels, engine::Resource<CameraZoom> zoom,
                 engine::Resource<const CharView> view);

}  // namespace client
