/*
 * Turns mouse input into a camera pose around the own character. charview_orbit and camera_zoom
 * both take the wheel, but CharView::active lets only one of them act on it: the first changes the
 * orbit's yaw, pitch and distance, the second the follow zoom. camera_follow reads both results,
 * takes a position from the orbit or from the scaled offset, and aims it with looking_at.
 * CharView::enter seeds the orbit from an offset, so it starts in the follow camera's direction.
 */
#include "client/world/camera.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "client/world/camera_offset.hpp"
#include "client/world/tile_of.hpp"
#include "engine/render/camera.hpp"
#include "shared/houses.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

// The size is asked for the house's facing, so a turned house is tested with its turned footprint.
// One match is enough, and an empty list gives false.
bool near_a_house(std::span<const shared::HouseSnapshot> houses, int32_t x, int32_t y) {
  return std::any_of(houses.begin(), houses.end(), [&](const shared::HouseSnapshot& house) {
    const shared::HouseSize size = shared::house_size(house.kind, house.facing);
    return shared::house_covers(house.tx, house.ty, size.w, size.h, x, y);
  });
}

}  // namespace

void CharView::enter() {
  enter(cam_offset(), env_number(std::getenv("TOVRANE_CHARVIEW_PITCH")),
        env_number(std::getenv("TOVRANE_CHARVIEW_DIST")));
}

// Converts the offset to the angles and distance that orbit_position turns back into a point. The
// default (9.9, 20, 9.9) gives yaw 0.785, distance about 24.4 and pitch about 0.96. The offset
// must not be zero, because the pitch divides by its length; parse_cam_offset guarantees that for
// cam_offset().
void CharView::enter(glm::vec3 offset, std::optional<float> pitch_override,
                     std::optional<float> dist_override) {
  active = true;
  yaw = std::atan2(offset.x, offset.z);
  dist = glm::length(offset);
  pitch = std::asin(offset.y / dist);
  if (pitch_override) pitch = std::clamp(*pitch_override, ORBIT_PITCH_MIN, ORBIT_PITCH_MAX);
  if (dist_override) dist = std::clamp(*dist_override, ORBIT_DIST_MIN, ORBIT_DIST_MAX);
}

void setup_camera(engine::Deferred commands) {
  engine::Transform transform = engine::from_translation(CAMERA_START);
  // quatLookAtRH expects a unit direction, hence the normalize.
  transform.rotation = glm::quatLookAtRH(glm::normalize(CAMERA_START_FOCUS - CAMERA_START), UP);
  commands.spawn(GameCamera{}, engine::Camera3d{}, transform);
}

glm::vec3 orbit_position(const CharView& view, glm::vec3 focus,
                         std::span<const shared::HouseSnapshot> houses) {
  // The distance splits into a ground part and a height: pitch 0.96 at distance 24.4 leaves about
  // 14 across and 20 up.
  const float across = std::cos(view.pitch) * view.dist;
  glm::vec3 position{focus.x + std::sin(view.yaw) * across, focus.y + std::sin(view.pitch) * view.dist,
                     focus.z + std::cos(view.yaw) * across};
  const float ground = shared::ground_height(position.x, position.z);
  float floor = ground + ORBIT_CLEARANCE;
  // Roofs stand well above the ground; within a house's ring the camera keeps above them.
  if (near_a_house(houses, tile_of(position.x), tile_of(position.z)))
    floor = std::max(floor, ground + ORBIT_HOUSE_CLEARANCE);
  // Only the height is raised; x and z stay on the orbit and the view's own pitch and distance are
  // not changed, so the camera drops back once the ground allows it.
  position.y = std::max(floor, position.y);
  return position;
}

engine::Transform looking_at(glm::vec3 position, glm::vec3 focus) {
  engine::Transform transform = engine::from_translation(position);
  // The aim is above the focus, at the character's body instead of its feet. The direction must be
  // neither zero nor vertical, or the rotation is undefined; the orbit's pitch limit of 1.35 stays
  // below a right angle for this.
  const glm::vec3 ahead = focus + glm::vec3{0.0f, LOOK_AT_HEIGHT, 0.0f} - position;
  transform.rotation = glm::quatLookAtRH(glm::normalize(ahead), UP);
  return transform;
}

// Without<GameCamera> keeps the player query, which reads transforms, apart from the camera query,
// which writes them.
void camera_follow(
    engine::Query<const engine::Transform, engine::With<LocalPlayer>, engine::Without<GameCamera>> players,
    engine::Query<engine::Transform, engine::With<GameCamera>> cameras,
    engine::Resource<const CameraZoom> zoom, engine::Resource<const CharView> view,
    engine::Resource<const WorldState> world) {
  auto camera = cameras.single();
  if (!camera) return;
  auto player = players.single();
  // Without a player the camera frames the start focus, so it still has a valid pose.
  const glm::vec3 focus = player ? std::get<0>(*player).translation : CAMERA_START_FOCUS;
  const glm::vec3 position = view->active ? orbit_position(*view, focus, world->snapshot.houses)
                                          : focus + cam_offset() * zoom->value;
  const engine::Transform placed = looking_at(position, focus);
  auto& [transform] = *camera;
  // Compared through read() first, so an unchanged pose causes no write.
  if (transform.read() != placed) *transform = placed;
}

void charview_orbit(engine::Resource<CharView> view, engine::Receive<engine::MotionEvent> motions,
                    engine::Resource<const engine::InputState<engine::MouseButton>> buttons,
                    engine::Receive<engine::WheelEvent> wheels) {
  if (!view.read().active) return;
  CharView next = view.read();
  glm::vec2 motion{0.0f};
  // Motion is summed before use, so the pitch is clamped once on the total and not at each event.
  for (const engine::MotionEvent& event : motions.read())
    motion += event.delta;
  if (buttons->any_pressed({engine::MouseButton::Left, engine::MouseButton::Right})) {
    // A drag of 100 units turns the orbit by one radian. Yaw needs no wrapping because it is used
    // only through sine and cosine.
    next.yaw -= motion.x * ORBIT_DRAG_RATE;
    next.pitch = std::clamp(next.pitch + motion.y * ORBIT_DRAG_RATE, ORBIT_PITCH_MIN, ORBIT_PITCH_MAX);
  }
  // Clamping at each event means that a turn back from a limit takes effect at once, without first
  // undoing the excess.
  for (const engine::WheelEvent& wheel : wheels.read())
    next.dist = std::clamp(next.dist - wheel.y * ORBIT_WHEEL_STEP, ORBIT_DIST_MIN, ORBIT_DIST_MAX);
  if (next.yaw != view.read().yaw || next.pitch != view.read().pitch || next.dist != view.read().dist)
    *view = next;
}

// One wheel unit takes 1.0 to 0.92. The lower limit stays above zero, which keeps the scaled
// offset from collapsing onto the character.
float zoomed(float zoom, float wheel_y) {
  return std::min(CAMERA_ZOOM_MAX, std::max(CAMERA_ZOOM_MIN, zoom - wheel_y * CAMERA_ZOOM_STEP));
}

void camera_zoom(engine::Receive<engine::WheelEvent> wheels, engine::Resource<CameraZoom> zoom,
                 engine::Resource<const CharView> view) {
  // Read ahead of the check, so that scrolling done in the character view is not left over for the
  // zoom.
  const auto events = wheels.read();
  if (view->active) return;
  float value = zoom.read().value;
  for (const engine::WheelEvent& wheel : events)
    value = zoomed(value, wheel.y);
  if (value != zoom.read().value) zoom->value = value;
}

}  // namespace client
