/*
 * Checks how held keys become movement requests and how camera settings are read from text. The
 * movement tests feed a MoveInput and a key state to steer() and compare the messages it returns;
 * MoveInput carries what was last sent from frame to frame, so the order of the steps in a test
 * matters. The camera tests call parse_cam_offset and env_number directly and keep no state
 * between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "client/world/camera_offset.hpp"
#include "client/world/movement_input.hpp"

namespace client {
namespace {

using engine::KeyCode;
using Keys = engine::InputState<KeyCode>;
using Requests = std::vector<shared::ClientMessage>;

// The message's direction is two-dimensional, so its second component carries the world's z.
shared::ClientMessage move(float x, float z) {
  return shared::client_message::Move{.direction = {x, z}};
}
shared::ClientMessage running(bool on) {
  return shared::client_message::SetRunning{.running = on};
}

// The direction a single frame with these keys held sends from a standstill, if any.
std::optional<glm::vec2> sent_for(std::initializer_list<KeyCode> held) {
  MoveInput input;
  Keys keys;
  for (KeyCode key : held)
    keys.press(key);
  const Requests out = steer(input, keys, false, DEFAULT_CAM_OFFSET);
  if (out.empty()) return std::nullopt;
  const auto& m = std::get<shared::client_message::Move>(out.at(0));
  return glm::vec2{m.direction.x, m.direction.y};
}

TEST(MovementInput, KeysMapToUnitDirectionsAlongTheCameraView) {
  // The square root of one half as a float: the size of both components of a unit diagonal.
  constexpr float H = 0.70710677f;
  struct Case {
    std::initializer_list<KeyCode> held;
    std::optional<glm::vec2> expected;
  };
  // The camera looks along negative x and z, so W is (-H, -H) and D is (H, -H). Held together they
  // sum to (0, -2H), which is scaled back to (0, -1). Letters and arrows mix freely: W with
  // ArrowDown cancels just as A with D does.
  const Case cases[] = {
      {{KeyCode::W}, glm::vec2{-H, -H}},        {{KeyCode::ArrowUp}, glm::vec2{-H, -H}},
      {{KeyCode::D}, glm::vec2{H, -H}},         {{KeyCode::S}, glm::vec2{H, H}},
      {{KeyCode::ArrowLeft}, glm::vec2{-H, H}}, {{KeyCode::W, KeyCode::D}, glm::vec2{0.0f, -1.0f}},
      {{KeyCode::A, KeyCode::D}, std::nullopt}, {{KeyCode::W, KeyCode::ArrowDown}, std::nullopt},
  };
  for (const Case& test : cases) {
    const auto got = sent_for(test.held);
    ASSERT_EQ(got.has_value(), test.expected.has_value());
    if (!got) continue;
    EXPECT_NEAR(got->x, test.expected->x, 1e-6f);
    EXPECT_NEAR(got->y, test.expected->y, 1e-6f);
  }
}

TEST(MovementInput, SendsOnlyChangesAndStopsWhileTheKeyboardIsTaken) {
  MoveInput input;
  Keys keys;
  // clear_frame() ends the frame for the key state: held keys stay held, but a press stops
  // counting as new. Without it a single Ctrl press would toggle again on the next call.
  const auto frame = [&](bool blocked) {
    Requests out = steer(input, keys, blocked, DEFAULT_CAM_OFFSET);
    keys.clear_frame();
    return out;
  };
  const shared::ClientMessage north = move(-0.70710677f, -0.70710677f);
  keys.press(KeyCode::W);
  EXPECT_EQ(frame(false), Requests{north});
  EXPECT_EQ(frame(false), Requests{});  // held: nothing new
  // A text field takes the keyboard while walking: one stop, and Ctrl does nothing meanwhile.
  EXPECT_EQ(frame(true), Requests{move(0.0f, 0.0f)});
  keys.press(KeyCode::ControlLeft);
  EXPECT_EQ(frame(true), Requests{});
  // The press was used up while blocked, so the still held Ctrl does not toggle later, when the
  // keyboard is given back.
  EXPECT_TRUE(input.running);
  // Given back: the held W walks again at once.
  EXPECT_EQ(frame(false), Requests{north});
  // Opposite keys cancel: one stop.
  keys.press(KeyCode::S);
  EXPECT_EQ(frame(false), Requests{move(0.0f, 0.0f)});
  keys.release(KeyCode::W);
  keys.release(KeyCode::S);
  keys.release(KeyCode::ControlLeft);
  // A Ctrl press (not its holding) toggles, the first one to walking.
  keys.press(KeyCode::ControlRight);
  EXPECT_EQ(frame(false), Requests{running(false)});
  EXPECT_EQ(frame(false), Requests{});
  keys.release(KeyCode::ControlRight);
  keys.press(KeyCode::ControlLeft);
  EXPECT_EQ(frame(false), Requests{running(true)});
}

TEST(CameraOffset, ParsesThreeFiniteNumbersWithAHorizontalPart) {
  struct Case {
    const char* value;
    glm::vec3 expected;
  };
  // Parts that are not finite numbers are skipped before counting, so "1,nan,2,3" still yields
  // three while "1,inf,2" is left with two and falls back. "0,5,0" has three, but with x and z
  // both zero the camera would have no horizontal direction to look along.
  const Case cases[] = {
      {nullptr, DEFAULT_CAM_OFFSET},    {"1, 2, 3", {1, 2, 3}},      {"1,,x,2,3", {1, 2, 3}},
      {" -4.5 ,\t7,0 ", {-4.5f, 7, 0}}, {"1,2", DEFAULT_CAM_OFFSET}, {"1,2,3,4", DEFAULT_CAM_OFFSET},
      {"1,inf,2", DEFAULT_CAM_OFFSET},  {"1,nan,2,3", {1, 2, 3}},    {"0,5,0", DEFAULT_CAM_OFFSET},
      {"", DEFAULT_CAM_OFFSET},
  };
  for (const Case& test : cases)
    EXPECT_EQ(parse_cam_offset(test.value), test.expected) << test.value;
}

// Stricter than the offset's parts: a space on either side or a trailing letter rejects the text
// instead of being trimmed or skipped.
TEST(CameraOffset, EnvironmentNumbersAreWholeFiniteValues) {
  EXPECT_EQ(env_number("0.5"), 0.5f);
  EXPECT_EQ(env_number("-2"), -2.0f);
  for (const char* bad : {" 0.5", "0.5 ", "nan", "inf", "", "1x"})
    EXPECT_EQ(env_number(bad), std::nullopt) << bad;
  EXPECT_EQ(env_number(nullptr), std::nullopt);
}

}  // namespace
}  // namespace client
