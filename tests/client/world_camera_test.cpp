/*
 * Runs the follow camera and the orbit of the character view on a small app, checking where the
 * camera stands, how far it zooms and how it keeps above ground and roofs. Input goes in as
 * messages and button state, and update() lets the systems turn it into CameraZoom, CharView and
 * the camera's Transform. CharView::active decides whether the wheel changes the follow zoom or
 * the orbit distance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "client/world/camera.hpp"
#include "client/world/camera_offset.hpp"
#include "engine/app/app.hpp"
#include "engine/input/input_plugin.hpp"
#include "shared/houses.hpp"
#include "shared/map.hpp"
#include "tests/client/pi.hpp"

namespace client {
namespace {

// The camera systems alone on a bare app.
struct CameraApp {
  engine::App app;
  engine::Entity camera;
  // The messages and resources the three systems work on are put in place before the first update,
  // as no client plugin adds them here.
  CameraApp() {
    engine::add_input_messages(app);
    app.insert_resource(engine::InputState<engine::MouseButton>{});
    app.insert_resource(WorldState{});
    app.insert_resource(CameraZoom{});
    app.insert_resource(CharView{});
    app.add_systems(engine::Update, engine::system<&camera_follow>(), engine::system<&camera_zoom>(),
                    engine::system<&charview_orbit>());
    camera = app.world().spawn(GameCamera{}, engine::Transform{});
  }
  engine::Entity player(glm::vec3 at) { return app.world().spawn(LocalPlayer{}, engine::Transform{at}); }
  // Queues the notches before a single update, so one frame has to take in the whole burst.
  void wheel(float y, int notches) {
    for (int i = 0; i < notches; ++i)
      app.world().resource_mut<engine::Messages<engine::WheelEvent>>()->emit(
          {engine::WheelUnit::Line, 0.0f, y});
    app.update();
  }
  const engine::Transform& placed() { return *app.world().get<engine::Transform>(camera); }
  // The camera looks along its local negative z axis.
  glm::vec3 looking() { return placed().rotation * glm::vec3{0, 0, -1}; }
};

TEST(FollowCamera, StandsAtTheScaledOffsetLookingAboveTheOwnCharacter) {
  CameraApp c;
  const glm::vec3 focus{120.0f, 3.0f, 480.0f};
  c.player(focus);
  c.app.update();
  EXPECT_EQ(c.placed().translation, focus + DEFAULT_CAM_OFFSET);
  const glm::vec3 aim = glm::normalize(focus + glm::vec3{0, LOOK_AT_HEIGHT, 0} - c.placed().translation);
  EXPECT_NEAR(glm::dot(c.looking(), aim), 1.0f, 1e-6f);
  c.app.world().resource_mut<CameraZoom>()->value = 0.5f;
  c.app.update();
  // Half of the default offset (9.9, 20, 9.9). The zoom scales the offset and leaves the focus
  // alone.
  EXPECT_EQ(c.placed().translation, focus + glm::vec3(4.95f, 10.0f, 4.95f));
  // A second own character is no single focus: the island's start point is.
  c.player(focus);
  c.app.update();
  EXPECT_EQ(c.placed().translation, CAMERA_START_FOCUS + DEFAULT_CAM_OFFSET * 0.5f);
}

TEST(FollowCamera, WheelZoomsWithinItsRangeAndOnlyTheOrbitInTheCharacterView) {
  {
    CameraApp c;
    c.wheel(1.0f, 10);
    // Ten notches take the zoom from 1.0 to 0.2, on average 0.08 each. Float steps need a
    // tolerance here, while a clamped value equals its bound exactly.
    EXPECT_NEAR(c.app.world().resource<CameraZoom>()->value, 0.2f, 1e-5f);
    c.wheel(1.0f, 2);
    EXPECT_EQ(c.app.world().resource<CameraZoom>()->value, CAMERA_ZOOM_MIN);
    c.wheel(-1.0f, 30);
    EXPECT_EQ(c.app.world().resource<CameraZoom>()->value, CAMERA_ZOOM_MAX);
  }
  CameraApp c;
  c.app.world().resource_mut<CharView>()->active = true;
  c.wheel(-1.0f, 2);
  EXPECT_EQ(c.app.world().resource<CameraZoom>()->value, 1.0f);
  EXPECT_EQ(c.app.world().resource<CharView>()->dist, 9.0f);
  c.wheel(-1.0f, 100);
  EXPECT_EQ(c.app.world().resource<CharView>()->dist, ORBIT_DIST_MAX);
  c.wheel(1.0f, 100);
  EXPECT_EQ(c.app.world().resource<CharView>()->dist, ORBIT_DIST_MIN);
}

TEST(CharacterView, EntersFromTheFollowOffsetWithClampedOverrides) {
  CharView view;
  view.enter(DEFAULT_CAM_OFFSET, std::nullopt, std::nullopt);
  EXPECT_TRUE(view.active);
  // Without overrides the orbit starts where the follow camera stood. Equal x and z of 9.9 give 45
  // degrees of yaw, the offset's length is sqrt(9.9^2 + 20^2 + 9.9^2), about 24.41, and the pitch
  // is atan(20 / 14.0), about 0.960.
  EXPECT_NEAR(view.yaw, PI / 4.0f, 1e-6f);
  EXPECT_NEAR(view.dist, 24.41f, 0.005f);
  EXPECT_NEAR(view.pitch, 0.9605f, 0.0005f);
  view.enter(DEFAULT_CAM_OFFSET, 0.0f, 100.0f);
  EXPECT_EQ(view.pitch, ORBIT_PITCH_MIN);
  EXPECT_EQ(view.dist, ORBIT_DIST_MAX);
}

TEST(CharacterView, DragWithEitherButtonTurnsWithinThePitchRange) {
  CameraApp c;
  c.app.world().resource_mut<CharView>()->active = true;
  // The button is released only after the update, so the motion is seen with it held and the next
  // drag starts with none down. The view is returned as a copy.
  const auto drag = [&](engine::MouseButton button, glm::vec2 delta) {
    c.app.world().resource_mut<engine::InputState<engine::MouseButton>>()->press(button);
    c.app.world().resource_mut<engine::Messages<engine::MotionEvent>>()->emit({delta});
    c.app.update();
    c.app.world().resource_mut<engine::InputState<engine::MouseButton>>()->release(button);
    return *c.app.world().resource<CharView>();
  };
  EXPECT_EQ(drag(engine::MouseButton::Left, {-50.0f, 500.0f}).pitch, ORBIT_PITCH_MAX);
  const CharView turned = drag(engine::MouseButton::Right, {20.0f, -500.0f});
  EXPECT_EQ(turned.pitch, ORBIT_PITCH_MIN);
  // A unit of sideways motion turns the view by 0.01 rad the opposite way: -50 gave +0.5 and 20
  // took 0.2 back.
  EXPECT_NEAR(turned.yaw, 0.5f - 0.2f, 1e-6f);
}

TEST(CharacterView, KeepsClearOfHillsAndHouseRoofs) {
  CharView low{0.0f, ORBIT_PITCH_MIN, 2.0f, true};
  const glm::vec3 focus{140.0f, -3.0f, 500.0f};  // below the ground, as on the foot of a slope
  const glm::vec3 at = orbit_position(low, focus, {});
  EXPECT_NEAR(at.y, shared::ground_height(at.x, at.z) + ORBIT_CLEARANCE, 1e-5f);
  // A house whose ring holds the camera's tile.
  shared::HouseSnapshot house;
  // Taking the floor before the cast rounds negative coordinates down as well. A camera on tile
  // 140 gives 141, so the house stands one tile over on both axes, with ty running along world z.
  house.tx = static_cast<int32_t>(std::floor(at.x)) + 1;
  house.ty = static_cast<int32_t>(std::floor(at.z)) + 1;
  const shared::HouseSnapshot houses[] = {house};
  // Reuses x and z from the first result, because a house raises the camera without moving it
  // sideways.
  EXPECT_NEAR(orbit_position(low, focus, houses).y, shared::ground_height(at.x, at.z) + ORBIT_HOUSE_CLEARANCE,
              1e-5f);
}

}  // namespace
}  // namespace client
