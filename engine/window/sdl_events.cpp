/*
 * Translates a batch of SDL events into engine happenings and maps SDL scancodes and mouse buttons
 * to engine codes. A key-down is added at once and stays open, so that a text event directly after
 * it can fill in what was typed; text with no open press becomes a key event of its own. The open
 * press is remembered only within one call, so a press and its text must be in the same batch to
 * be merged. Events the engine has no use for are dropped.
 */
#include "engine/window/sdl_events.hpp"

#include <string>
#include <utility>

namespace engine {

namespace {

// The character a key stands for on the active layout, for presses that typed nothing (Ctrl+C).
std::optional<std::string> layout_character(SDL_Keycode sym) {
  // Only printable ASCII passes: 'c' is 0x63 and gives "c", while Return (0x0d) and Delete (0x7f)
  // give nothing. SDL sets a high bit in the codes of keys without a character, such as the
  // arrows, so they fail the upper bound.
  if (sym < 0x20 || sym >= 0x7f || sym == SDLK_SPACE) return std::nullopt;
  return std::string(1, static_cast<char>(sym));
}

// Builds the press before it is known whether text will follow. For a key without a name the
// logical key is taken from the active layout: on a French layout the key at the Q position gives
// "a", though the key code still says Q.
KeyEvent press_event(KeyCode code, const SDL_KeyboardEvent& key) {
  KeyEvent event = key_press(code, std::string(), key.repeat != 0);
  if (!named_key_for(code)) {
    if (auto character = layout_character(key.keysym.sym))
      event.logical_key = LogicalKey::character(*character);
  }
  return event;
}

// Attaches typed text to the press it came from; named keys (Space aside, which always has " ") keep none.
void attach_text(KeyEvent& press, const char* text) {
  // Returning here leaves the press as it was built, so text reported for a named key is discarded
  // rather than added.
  if (press.logical_key.is(NamedKey::Space) || named_key_for(press.key_code)) return;
  // This replaces the whole event, including a layout character set earlier. The repeat flag has
  // to be passed on, or a held key would turn into a fresh press once its text arrived.
  press = key_press(press.key_code, std::string(text), press.repeat);
}

// Wraps text that no physical key accounts for. The string may hold several characters, and all of
// them go into both the logical key and the text.
KeyEvent composed_text_event(const char* text) {
  KeyEvent event;
  event.key_code = KeyCode::Unidentified;
  event.logical_key = LogicalKey::character(text);
  event.state = ButtonState::Pressed;
  event.text = std::string(text);
  return event;
}

}  // namespace

std::vector<SdlHappening> translate_sdl_events(std::span<const SDL_Event> events) {
  std::vector<SdlHappening> out;
  // Index in `out` of the last press still open for its text; any other event closes it.
  std::optional<std::size_t> open_press;
  for (const SDL_Event& event : events) {
    if (event.type == SDL_TEXTINPUT) {
      // Skipped before the open press is touched, so a press followed by an empty text event can
      // still receive the real text after it.
      if (event.text.text[0] == '\0') continue;
      if (open_press) {
        // The get cannot throw: `open_press` is set only right after a KeyEvent was added at that
        // index.
        attach_text(std::get<KeyEvent>(out[*open_press]), event.text.text);
        // A press takes one text event. Key-down A, text "a", text "b" gives a press with "a" and
        // then a separate event for "b".
        open_press.reset();
      } else {
        out.emplace_back(composed_text_event(event.text.text));
      }
      continue;
    }
    // This runs before the switch, so even an event type that is ignored below ends the wait for
    // text.
    open_press.reset();
    switch (event.type) {
      case SDL_KEYDOWN: {
        // An unmapped key is kept as Unidentified, so its layout character and typed text still
        // get through.
        const auto code = key_code_from_scancode(event.key.keysym.scancode).value_or(KeyCode::Unidentified);
        out.emplace_back(press_event(code, event.key));
        open_press = out.size() - 1;
        break;
      }
      case SDL_KEYUP: {
        const auto code = key_code_from_scancode(event.key.keysym.scancode).value_or(KeyCode::Unidentified);
        out.emplace_back(key_release(code));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Buttons other than the five mapped ones produce nothing.
        if (const auto button = mouse_button_from_sdl(event.button.button)) {
          out.emplace_back(MouseButtonEvent{
              *button, event.type == SDL_MOUSEBUTTONDOWN ? ButtonState::Pressed : ButtonState::Released});
        }
        break;
      case SDL_MOUSEWHEEL: {
        // SDL negates wheel values when the system scrolls in the flipped direction; this undoes
        // it, so a flipped 1.5 becomes -1.5.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        out.emplace_back(
            WheelEvent{WheelUnit::Line, event.wheel.preciseX * flip, event.wheel.preciseY * flip});
        break;
      }
      case SDL_MOUSEMOTION:
        // One SDL event gives two happenings, the relative movement first and then the absolute
        // position.
        out.emplace_back(
            MotionEvent{{static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)}});
        out.emplace_back(
            SdlCursorMoved{{static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}});
        break;
      case SDL_QUIT:
        out.emplace_back(SdlCloseRequested{});
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            // SDL normally follows the closing of the last window with SDL_QUIT, so one click can
            // yield two close requests and a consumer must accept repeats.
            out.emplace_back(SdlCloseRequested{});
            break;
          case SDL_WINDOWEVENT_LEAVE:
            out.emplace_back(SdlCursorLeft{});
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Carries no size; the consumer has to ask the window for the current one.
            out.emplace_back(SdlResized{});
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            out.emplace_back(SdlFocusLost{});
            break;
          default:
            break;
        }
        break;
      default:
        break;
    }
  }
  return out;
}

std::optional<MouseButton> mouse_button_from_sdl(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    case SDL_BUTTON_X1:
      return MouseButton::Back;
    case SDL_BUTTON_X2:
      return MouseButton::Forward;
    default:
      return std::nullopt;
  }
}

std::optional<KeyCode> key_code_from_scancode(SDL_Scancode scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // Relies on KeyCode listing A to Z consecutively, as SDL does: C is SDL_SCANCODE_A + 2 and
    // maps to KeyCode::A + 2. The ranges below need the same of their own enumerators.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (scancode - SDL_SCANCODE_A));
  }
  // SDL orders the digit row 1..9, 0.
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    // The 4 key is 3 past SDL_SCANCODE_1, giving Digit1 + 3. Zero follows 9 in SDL, so the switch
    // handles it.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Digit1) + (scancode - SDL_SCANCODE_1));
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    // Keys from F13 up match no case below and come back empty.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (scancode - SDL_SCANCODE_F1));
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    // The keypad follows the digit row's pattern, with its zero after 9 and so also left to the
    // switch.
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Numpad1) + (scancode - SDL_SCANCODE_KP_1));
  }
  switch (scancode) {
    case SDL_SCANCODE_0:
      return KeyCode::Digit0;
    case SDL_SCANCODE_KP_0:
      return KeyCode::Numpad0;
    case SDL_SCANCODE_LEFT:
      return KeyCode::ArrowLeft;
    case SDL_SCANCODE_RIGHT:
      return KeyCode::ArrowRight;
    case SDL_SCANCODE_UP:
      return KeyCode::ArrowUp;
    case SDL_SCANCODE_DOWN:
      return KeyCode::ArrowDown;
    case SDL_SCANCODE_RETURN:
      return KeyCode::Enter;
    case SDL_SCANCODE_ESCAPE:
      return KeyCode::Escape;
    case SDL_SCANCODE_TAB:
      return KeyCode::Tab;
    case SDL_SCANCODE_SPACE:
      return KeyCode::Space;
    case SDL_SCANCODE_BACKSPACE:
      return KeyCode::Backspace;
    case SDL_SCANCODE_DELETE:
      return KeyCode::Delete;
    case SDL_SCANCODE_INSERT:
      return KeyCode::Insert;
    case SDL_SCANCODE_HOME:
      return KeyCode::Home;
    case SDL_SCANCODE_END:
      return KeyCode::End;
    case SDL_SCANCODE_PAGEUP:
      return KeyCode::PageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return KeyCode::PageDown;
    case SDL_SCANCODE_LSHIFT:
      return KeyCode::ShiftLeft;
    case SDL_SCANCODE_RSHIFT:
      return KeyCode::ShiftRight;
    case SDL_SCANCODE_LCTRL:
      return KeyCode::ControlLeft;
    case SDL_SCANCODE_RCTRL:
      return KeyCode::ControlRight;
    case SDL_SCANCODE_LALT:
      return KeyCode::AltLeft;
    case SDL_SCANCODE_RALT:
      return KeyCode::AltRight;
    case SDL_SCANCODE_LGUI:
      return KeyCode::SuperLeft;
    case SDL_SCANCODE_RGUI:
      return KeyCode::SuperRight;
    case SDL_SCANCODE_CAPSLOCK:
      return KeyCode::CapsLock;
    case SDL_SCANCODE_MINUS:
      return KeyCode::Minus;
    case SDL_SCANCODE_EQUALS:
      return KeyCode::Equal;
    case SDL_SCANCODE_LEFTBRACKET:
      return KeyCode::BracketLeft;
    case SDL_SCANCODE_RIGHTBRACKET:
      return KeyCode::BracketRight;
    case SDL_SCANCODE_BACKSLASH:
      return KeyCode::Backslash;
    case SDL_SCANCODE_SEMICOLON:
      return KeyCode::Semicolon;
    case SDL_SCANCODE_APOSTROPHE:
      return KeyCode::Quote;
    case SDL_SCANCODE_GRAVE:
      return KeyCode::Backquote;
    case SDL_SCANCODE_COMMA:
      return KeyCode::Comma;
    case SDL_SCANCODE_PERIOD:
      return KeyCode::Period;
    case SDL_SCANCODE_SLASH:
      return KeyCode::Slash;
    case SDL_SCANCODE_KP_PLUS:
      return KeyCode::NumpadAdd;
    case SDL_SCANCODE_KP_MINUS:
      return KeyCode::NumpadSubtract;
    case SDL_SCANCODE_KP_MULTIPLY:
      return KeyCode::NumpadMultiply;
    case SDL_SCANCODE_KP_DIVIDE:
      return KeyCode::NumpadDivide;
    case SDL_SCANCODE_KP_PERIOD:
      return KeyCode::NumpadDecimal;
    case SDL_SCANCODE_KP_ENTER:
      return KeyCode::NumpadEnter;
    case SDL_SCANCODE_PRINTSCREEN:
      return KeyCode::PrintScreen;
    case SDL_SCANCODE_SCROLLLOCK:
      return KeyCode::ScrollLock;
    case SDL_SCANCODE_PAUSE:
      return KeyCode::Pause;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return KeyCode::NumLock;
    case SDL_SCANCODE_APPLICATION:
      return KeyCode::ContextMenu;
    // Empty means the engine has no code for this key; `translate_sdl_events` turns it into
    // Unidentified.
    default:
      return std::nullopt;
  }
}

}  // namespace engine
