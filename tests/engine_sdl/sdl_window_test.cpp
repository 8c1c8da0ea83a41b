/*
 * Checks how SDL events become engine input events and how a present mode becomes a swap interval.
 * The event tests build SDL_Event values by hand and pass them as one batch to
 * translate_sdl_events, so no window is needed. Order within a batch matters, because SDL reports
 * a key press and the text it types as separate events and the translation joins them. The present
 * mode tests replace the platform call with a lambda that accepts or refuses an interval.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/window/present_mode_switch.hpp"
#include "engine/window/sdl_events.hpp"

namespace engine {
namespace {

SDL_Event key_down(SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = sym;
  return event;
}

SDL_Event key_up(SDL_Scancode scancode, SDL_Keycode sym) {
  // Starts from a press so that both halves of a keystroke carry the same scancode and symbol,
  // then overwrites the type and state.
  SDL_Event event = key_down(scancode, sym);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

SDL_Event text_input(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the buffer holds. The event was zeroed above, so the text
  // stays terminated even when it is cut short.
  std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
  return event;
}

std::vector<KeyEvent> key_events(const std::vector<SDL_Event>& events) {
  std::vector<KeyEvent> keys;
  // The whole batch goes through in one call, so that a text event can still find the press before
  // it. Events of other kinds are dropped from the result.
  for (const auto& happening : translate_sdl_events(events)) {
    if (const auto* key = std::get_if<KeyEvent>(&happening)) keys.push_back(*key);
  }
  return keys;
}

TEST(SdlEvents, EachTypedCharacterArrivesOnceOnItsPress) {
  const auto keys = key_events({
      key_down(SDL_SCANCODE_A, SDLK_a), text_input("a"), key_up(SDL_SCANCODE_A, SDLK_a),
      key_down(SDL_SCANCODE_SPACE, SDLK_SPACE), text_input(" "), key_up(SDL_SCANCODE_SPACE, SDLK_SPACE),
      key_down(SDL_SCANCODE_RETURN, SDLK_RETURN), key_up(SDL_SCANCODE_RETURN, SDLK_RETURN),
      text_input("é"),  // composed by an input method: no key press of its own
  });
  // Three presses, three releases and one event for the composed text. The text events for "a" and
  // the space add no entries of their own, as their text sits on keys[0] and keys[2].
  ASSERT_EQ(keys.size(), 7u);
  EXPECT_EQ(keys[0].key_code, KeyCode::A);
  EXPECT_EQ(keys[0].state, ButtonState::Pressed);
  EXPECT_EQ(keys[0].text, std::optional<std::string>("a"));
  EXPECT_EQ(keys[0].logical_key, LogicalKey::character("a"));
  EXPECT_EQ(keys[1].state, ButtonState::Released);
  EXPECT_EQ(keys[2].key_code, KeyCode::Space);
  EXPECT_TRUE(keys[2].logical_key.is(NamedKey::Space));
  EXPECT_EQ(keys[2].text, std::optional<std::string>(" "));
  EXPECT_EQ(keys[4].key_code, KeyCode::Enter);
  EXPECT_TRUE(keys[4].logical_key.is(NamedKey::Enter));
  // Enter is recognised by its named key and carries no text, since no text event followed its
  // press.
  EXPECT_FALSE(keys[4].text.has_value());
  // Text without a press of its own still has to reach the reader, so it arrives as a key event
  // with no known key code.
  EXPECT_EQ(keys[6].key_code, KeyCode::Unidentified);
  EXPECT_EQ(keys[6].text, std::optional<std::string>("é"));

  int typed = 0;
  for (const auto& key : keys)
    typed += key.text.has_value() ? 1 : 0;
  // Counting over all events catches a character that is delivered twice, for example once on the
  // press and again on the release.
  EXPECT_EQ(typed, 3);  // "a", " ", "é"
}

TEST(SdlEvents, ShiftedTextAndRepeatsStayOnTheirPress) {
  const auto keys = key_events({
      key_down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT),
      key_down(SDL_SCANCODE_A, SDLK_a),
      text_input("A"),
      key_down(SDL_SCANCODE_A, SDLK_a, true),
      text_input("A"),
      // Ctrl+C types nothing but still says which character key it was.
      key_down(SDL_SCANCODE_C, SDLK_c),
  });
  // Shift, A, the repeated A and C. Each "A" text belongs to the press just before it, so the
  // repeat carries its own copy instead of adding to the first.
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_FALSE(keys[0].text.has_value());
  EXPECT_EQ(keys[1].text, std::optional<std::string>("A"));
  EXPECT_TRUE(keys[2].repeat);
  EXPECT_EQ(keys[2].text, std::optional<std::string>("A"));
  EXPECT_FALSE(keys[3].text.has_value());
  // With no text to go by, the logical key comes from the key itself, so shortcuts can still be
  // matched.
  EXPECT_EQ(keys[3].logical_key, LogicalKey::character("c"));
}

TEST(SdlEvents, MouseWheelMotionAndWindowEvents) {
  SDL_Event button{};
  button.type = SDL_MOUSEBUTTONDOWN;
  button.button.button = SDL_BUTTON_X1;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  // Only the precise field is set; the whole-step field stays 0. The expected 1.5 therefore shows
  // that fractions of a step are kept.
  wheel.wheel.preciseY = 1.5f;
  // A flipped direction reverses the sign, so 1.5 is expected as -1.5. The untouched horizontal
  // axis becomes -0.0, which compares equal to 0.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 10;
  motion.motion.y = 20;
  motion.motion.xrel = 3;
  motion.motion.yrel = -4;
  SDL_Event leave{};
  leave.type = SDL_WINDOWEVENT;
  leave.window.event = SDL_WINDOWEVENT_LEAVE;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  const auto out = translate_sdl_events(std::vector<SDL_Event>{button, wheel, motion, leave, quit});
  // Five events give six results, because the one mouse motion yields both a relative delta and a
  // cursor position.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(std::get<MouseButtonEvent>(out[0]), (MouseButtonEvent{MouseButton::Back, ButtonState::Pressed}));
  EXPECT_EQ(std::get<WheelEvent>(out[1]), (WheelEvent{WheelUnit::Line, -0.0f, -1.5f}));
  EXPECT_EQ(std::get<MotionEvent>(out[2]).delta, glm::vec2(3, -4));
  EXPECT_EQ(std::get<SdlCursorMoved>(out[3]).window_position, glm::vec2(10, 20));
  EXPECT_TRUE(std::holds_alternative<SdlCursorLeft>(out[4]));
  EXPECT_TRUE(std::holds_alternative<SdlCloseRequested>(out[5]));
}

TEST(PresentModeSwitch, PlatformThatCannotSwitchWarnsOnceAndGoesOn) {
  PresentModeSwitch present;
  const auto refuse = [](int) { return false; };
  EXPECT_FALSE(present.apply(PresentMode::AutoNoVsync, refuse).has_value());
  EXPECT_FALSE(present.apply(PresentMode::Fifo, refuse).has_value());
  // Both calls were refused, yet the count stays at 1: the object remembers that it has already
  // warned, so it has to be kept between calls.
  EXPECT_EQ(present.warnings_logged(), 1);
}

TEST(PresentModeSwitch, ModesPickTheirIntervalFallingBackFromAdaptive) {
  struct Case {
    PresentMode mode;
    int expected;
  };
  const std::vector<Case> cases = {
      {PresentMode::AutoVsync, 1}, {PresentMode::Fifo, 1},    {PresentMode::AutoNoVsync, 0},
      {PresentMode::Immediate, 0}, {PresentMode::Mailbox, 0},
  };
  for (const auto& test : cases) {
    // A new object for each mode, so neither the last mode applied nor an earlier warning can
    // affect the next case.
    PresentModeSwitch present;
    std::vector<int> asked;
    // Adaptive vsync (-1) is refused, as many drivers do.
    const auto result = present.apply(test.mode, [&](int interval) {
      asked.push_back(interval);
      // Accepts every interval but -1, so a mode that tries adaptive first must go on to a plain
      // interval to give a result.
      return interval != -1;
    });
    EXPECT_EQ(result, std::optional<int>(test.expected));
    // Falling back is not a failure: as long as some interval is accepted, nothing is logged.
    EXPECT_EQ(present.warnings_logged(), 0);
  }
}

}  // namespace
}  // namespace engine
