#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/input/key_code.hpp"

namespace engine {

// What a key means, as opposed to where it sits.
// clang-format off
enum class NamedKey : std::uint8_t {
  Unidentified,
  Enter, Escape, Tab, Space, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  ArrowLeft, ArrowRight, ArrowUp, ArrowDown,
  Shift, Control, Alt, Super, CapsLock, NumLock, ScrollLock, PrintScreen, Pause, ContextMenu,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

// Either a named key or a character key with the text it produces (which may be several characters).
struct LogicalKey {
  std::variant<NamedKey, std::string> value = NamedKey::Unidentified;

  static LogicalKey named(NamedKey key) { return LogicalKey{key}; }
  static LogicalKey character(std::string text) { return LogicalKey{std::move(text)}; }

  bool is(NamedKey key) const {
    const auto* named_key = std::get_if<NamedKey>(&value);
    return named_key && *named_key == key;
  }
  // A character key's text; null for named keys.
  const std::string* character_text() const { return std::get_if<std::string>(&value); }

  bool operator==(const LogicalKey&) const = default;
};

// One press, repeat or release of a key. A press carries the text it typed, so nobody has to pair
// key and text events: named keys carry none, except Space, which carries " ".
struct KeyEvent {
  KeyCode key_code = KeyCode::Unidentified;
  LogicalKey logical_key;
  ButtonState state = ButtonState::Pressed;
  std::optional<std::string> text;
  // Sent by the system while a key is held; a repeat is also a press.
  bool repeat = false;
  // Place among all key and button events of the run (`InputOrder`); 0 until a backend emits it.
  std::uint64_t order = 0;

  bool operator==(const KeyEvent&) const = default;
};

struct MouseButtonEvent {
  MouseButton button = MouseButton::Left;
  ButtonState state = ButtonState::Pressed;
  // Place among all key and button events of the run, as for `KeyEvent`.
  std::uint64_t order = 0;

  bool operator==(const MouseButtonEvent&) const = default;
};

enum class WheelUnit : std::uint8_t { Line, Pixel };

// Positive y scrolls up (away from the user).
struct WheelEvent {
  WheelUnit unit = WheelUnit::Line;
  float x = 0.0f;
  float y = 0.0f;

  bool operator==(const WheelEvent&) const = default;
};

// Raw pointer movement, independent of the cursor (it keeps coming at the window's edge).
struct MotionEvent {
  glm::vec2 delta{0.0f, 0.0f};

  bool operator==(const MotionEvent&) const = default;
};

// The logical key a physical key stands for when it is a named key (Enter, arrows, modifiers, F-keys,
// Space); none for keys that type characters.
std::optional<NamedKey> named_key_for(KeyCode key_code);

// The text a key types without modifiers on a US layout ("a", "1", "/"); empty for keys that type
// nothing. Backends that know the real text pass that instead.
std::string_view unshifted_text(KeyCode key_code);

// Builds the one event of a press or repeat: a named key gets its name and no text (Space: " "); any
// other key with text becomes a character key carrying that text; one without text is unidentified.
KeyEvent key_press(KeyCode key_code, std::string text, bool repeat = false);
KeyEvent key_release(KeyCode key_code);

}  // namespace engine
