/*
 * Checks key and button state, the contents of key events, and their path through an app without a
 * real window. The first tests drive the state and event helpers directly. The others queue
 * presses and releases in an InputScript, split them with next_frame, and call update once for
 * each scripted frame before looking at the state or at what event readers collected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/input/events.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/window/headless_window_plugin.hpp"
#include "engine/window/input_script.hpp"

namespace engine {
namespace {

TEST(InputState, EdgesLastOneFrameAndRepeatsAreNoNewEdge) {
  InputState<KeyCode> keys;
  keys.press(KeyCode::W);
  EXPECT_TRUE(keys.pressed(KeyCode::W));
  EXPECT_TRUE(keys.just_pressed(KeyCode::W));

  // Clearing drops the edges but keeps W held. That is why the repeated press below finds the key
  // already down and adds no new edge.
  keys.clear_frame();
  keys.press(KeyCode::W);  // key repeat while held
  EXPECT_TRUE(keys.pressed(KeyCode::W));
  EXPECT_FALSE(keys.just_pressed(KeyCode::W));

  keys.clear_frame();
  keys.release(KeyCode::W);
  EXPECT_FALSE(keys.pressed(KeyCode::W));
  EXPECT_TRUE(keys.just_released(KeyCode::W));
  keys.clear_frame();
  EXPECT_FALSE(keys.just_released(KeyCode::W));

  // A tap inside one frame still shows both edges.
  keys.press(KeyCode::ControlLeft);
  keys.release(KeyCode::ControlLeft);
  EXPECT_TRUE(keys.just_pressed(KeyCode::ControlLeft));
  EXPECT_TRUE(keys.just_released(KeyCode::ControlLeft));
  EXPECT_FALSE(keys.pressed(KeyCode::ControlLeft));
  // The any forms need just one key of the list to match. ControlLeft alone satisfies the edge
  // query, and neither key is held for the second.
  EXPECT_TRUE(keys.any_just_pressed({KeyCode::ControlRight, KeyCode::ControlLeft}));
  EXPECT_FALSE(keys.any_pressed({KeyCode::ControlRight, KeyCode::ControlLeft}));
}

TEST(KeyEvents, NamedKeysCarryNoTextSpaceCarriesABlank) {
  struct Case {
    KeyEvent event;
    LogicalKey logical;
    // Empty means that the event carries no text at all, which is different from an empty string.
    std::optional<std::string> text;
  };
  // Characters keep the text they were given, in both the logical key and the text field,
  // including case and multi-byte sequences. Space yields a blank even when given an empty string,
  // while Enter and Tab lose the control character passed in. ControlRight maps to a logical key
  // that does not name a side. A release still names its character but carries no text.
  const std::vector<Case> cases = {
      {key_press(KeyCode::A, "a"), LogicalKey::character("a"), "a"},
      {key_press(KeyCode::A, "A"), LogicalKey::character("A"), "A"},
      {key_press(KeyCode::E, "\xc3\xa9"), LogicalKey::character("\xc3\xa9"), "\xc3\xa9"},
      {key_press(KeyCode::Space, " "), LogicalKey::named(NamedKey::Space), " "},
      {key_press(KeyCode::Space, ""), LogicalKey::named(NamedKey::Space), " "},
      {key_press(KeyCode::Enter, "\r"), LogicalKey::named(NamedKey::Enter), std::nullopt},
      {key_press(KeyCode::Tab, "\t"), LogicalKey::named(NamedKey::Tab), std::nullopt},
      {key_press(KeyCode::Backspace, ""), LogicalKey::named(NamedKey::Backspace), std::nullopt},
      {key_press(KeyCode::Escape, ""), LogicalKey::named(NamedKey::Escape), std::nullopt},
      {key_press(KeyCode::ControlRight, ""), LogicalKey::named(NamedKey::Control), std::nullopt},
      {key_press(KeyCode::F1, ""), LogicalKey::named(NamedKey::F1), std::nullopt},
      {key_press(KeyCode::Unidentified, ""), LogicalKey::named(NamedKey::Unidentified), std::nullopt},
      {key_press(KeyCode::Unidentified, "\xe3\x81\x82\xe3\x81\x84"),
       LogicalKey::character("\xe3\x81\x82\xe3\x81\x84"), "\xe3\x81\x82\xe3\x81\x84"},
      {key_release(KeyCode::A), LogicalKey::character("a"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.event.key_code));
    EXPECT_EQ(c.event.logical_key, c.logical);
    EXPECT_EQ(c.event.text, c.text);
  }
}

class HeadlessInput : public ::testing::Test {
 protected:
  // The app member is constructed before this body runs, although it is declared further down.
  HeadlessInput() {
    app.add_plugin(HeadlessWindowPlugin{});
    app.add_plugin(InputPlugin{});
  }
  // Looks the resource up on each call, so tests hold no reference across an update.
  InputScript& script() { return *app.world().resource_mut<InputScript>(); }
  const InputState<KeyCode>& keys() { return *app.world().resource<InputState<KeyCode>>(); }

  App app;
};

TEST_F(HeadlessInput, TextWithoutAPhysicalKeyPressesNoKey) {
  script().press(KeyCode::Unidentified, "\xe3\x81\x82");
  app.update();
  // Unidentified is one code for any unknown key, so recording it as held would mix up different
  // keys. The text belongs to the event, not to the key state.
  EXPECT_FALSE(keys().pressed(KeyCode::Unidentified));
  EXPECT_FALSE(keys().just_pressed(KeyCode::Unidentified));
}

TEST_F(HeadlessInput, JustPressedLastsExactlyOneFrame) {
  // Lays out three frames: both presses, then nothing, then the release of W. The fourth update
  // below runs past the script and shows the release edge ending. The mouse button is never
  // released, so it stays pressed after its own edge has gone.
  script().press(KeyCode::W).press(MouseButton::Left).next_frame().next_frame().release(KeyCode::W);
  app.update();
  EXPECT_TRUE(keys().just_pressed(KeyCode::W));
  EXPECT_TRUE(app.world().resource<InputState<MouseButton>>()->just_pressed(MouseButton::Left));
  app.update();
  EXPECT_TRUE(keys().pressed(KeyCode::W));
  EXPECT_FALSE(keys().just_pressed(KeyCode::W));
  EXPECT_FALSE(app.world().resource<InputState<MouseButton>>()->just_pressed(MouseButton::Left));
  EXPECT_TRUE(app.world().resource<InputState<MouseButton>>()->pressed(MouseButton::Left));
  app.update();
  EXPECT_FALSE(keys().pressed(KeyCode::W));
  EXPECT_TRUE(keys().just_released(KeyCode::W));
  app.update();
  EXPECT_FALSE(keys().just_released(KeyCode::W));
}

// Two systems reading the same stream in different schedules.
std::vector<std::string> first_reader;
// The reader systems are plain functions named as template arguments and cannot capture anything,
// so they collect into these namespace-scope lists. The test using them must clear both first.
std::vector<std::string> second_reader;

// Renders an event as key code, action and optional text, for example the code of H followed by "
// down [h]". The repeat flag counts only for presses; a release is always " up".
std::string describe(const KeyEvent& event) {
  std::string out = std::to_string(static_cast<int>(event.key_code));
  out += event.state == ButtonState::Pressed ? (event.repeat ? " repeat" : " down") : " up";
  if (event.text) out += " [" + *event.text + "]";
  return out;
}

void read_first(Receive<KeyEvent> events) {
  for (const auto& event : events.read())
    first_reader.push_back(describe(event));
}
void read_second(Receive<KeyEvent> events) {
  for (const auto& event : events.read())
    second_reader.push_back(describe(event));
}

TEST_F(HeadlessInput, EveryReaderSeesEveryKeyEventOncePerPress) {
  first_reader.clear();
  second_reader.clear();
  app.add_systems(Update, system<read_first>());
  // Last is a different schedule from Update, so each reader must follow the stream independently.
  // One reading an event must not use it up for the other.
  app.add_systems(Last, system<read_second>());
  script().press(KeyCode::H).release(KeyCode::H).press(KeyCode::Space).next_frame();
  script().repeat(KeyCode::Space).release(KeyCode::Space).press(KeyCode::Enter).next_frame();
  app.update();
  app.update();
  // The script fills two frames. This third update brings no new events and would expose any event
  // delivered a second time.
  app.update();
  const auto h = std::to_string(static_cast<int>(KeyCode::H));
  const auto space = std::to_string(static_cast<int>(KeyCode::Space));
  const auto enter = std::to_string(static_cast<int>(KeyCode::Enter));
  // Six entries, in script order both within a frame and across frames. The repeat of Space
  // carries its blank again, and Enter has no text.
  const std::vector<std::string> expected = {
      h + " down [h]", h + " up", space + " down [ ]", space + " repeat [ ]", space + " up", enter + " down",
  };
  EXPECT_EQ(first_reader, expected);
  EXPECT_EQ(second_reader, expected);
}

}  // namespace
}  // namespace engine
