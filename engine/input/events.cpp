/*
 * Builds key events and maps physical keys to names or text. `key_press` and `key_release` both go
 * through `logical_key_for`, which tries the named keys first, then the text, then falls back to
 * `Unidentified`. A press uses the text its caller supplies, while a release has none and borrows
 * the US layout text from `unshifted_text`. The tables are constant, so nothing is shared between
 * calls.
 */
#include "engine/input/events.hpp"

#include <array>
#include <utility>

namespace engine {

namespace {

struct KeyMeaning {
  KeyCode key;
  NamedKey named;
};

// Several keys may share one name, as both Shift keys do, so a name cannot be turned back into a
// single key. `named_key_for` takes the first match, so a key should appear once. The array's
// length follows from its entries.
constexpr std::array NAMED_KEYS = {
    KeyMeaning{KeyCode::Enter, NamedKey::Enter},
    KeyMeaning{KeyCode::NumpadEnter, NamedKey::Enter},
    KeyMeaning{KeyCode::Escape, NamedKey::Escape},
    KeyMeaning{KeyCode::Tab, NamedKey::Tab},
    KeyMeaning{KeyCode::Space, NamedKey::Space},
    KeyMeaning{KeyCode::Backspace, NamedKey::Backspace},
    KeyMeaning{KeyCode::Delete, NamedKey::Delete},
    KeyMeaning{KeyCode::Insert, NamedKey::Insert},
    KeyMeaning{KeyCode::Home, NamedKey::Home},
    KeyMeaning{KeyCode::End, NamedKey::End},
    KeyMeaning{KeyCode::PageUp, NamedKey::PageUp},
    KeyMeaning{KeyCode::PageDown, NamedKey::PageDown},
    KeyMeaning{KeyCode::ArrowLeft, NamedKey::ArrowLeft},
    KeyMeaning{KeyCode::ArrowRight, NamedKey::ArrowRight},
    KeyMeaning{KeyCode::ArrowUp, NamedKey::ArrowUp},
    KeyMeaning{KeyCode::ArrowDown, NamedKey::ArrowDown},
    KeyMeaning{KeyCode::ShiftLeft, NamedKey::Shift},
    KeyMeaning{KeyCode::ShiftRight, NamedKey::Shift},
    KeyMeaning{KeyCode::ControlLeft, NamedKey::Control},
    KeyMeaning{KeyCode::ControlRight, NamedKey::Control},
    KeyMeaning{KeyCode::AltLeft, NamedKey::Alt},
    KeyMeaning{KeyCode::AltRight, NamedKey::Alt},
    KeyMeaning{KeyCode::SuperLeft, NamedKey::Super},
    KeyMeaning{KeyCode::SuperRight, NamedKey::Super},
    KeyMeaning{KeyCode::CapsLock, NamedKey::CapsLock},
    KeyMeaning{KeyCode::NumLock, NamedKey::NumLock},
    KeyMeaning{KeyCode::ScrollLock, NamedKey::ScrollLock},
    KeyMeaning{KeyCode::PrintScreen, NamedKey::PrintScreen},
    KeyMeaning{KeyCode::Pause, NamedKey::Pause},
    KeyMeaning{KeyCode::ContextMenu, NamedKey::ContextMenu},
    KeyMeaning{KeyCode::F1, NamedKey::F1},
    KeyMeaning{KeyCode::F2, NamedKey::F2},
    KeyMeaning{KeyCode::F3, NamedKey::F3},
    KeyMeaning{KeyCode::F4, NamedKey::F4},
    KeyMeaning{KeyCode::F5, NamedKey::F5},
    KeyMeaning{KeyCode::F6, NamedKey::F6},
    KeyMeaning{KeyCode::F7, NamedKey::F7},
    KeyMeaning{KeyCode::F8, NamedKey::F8},
    KeyMeaning{KeyCode::F9, NamedKey::F9},
    KeyMeaning{KeyCode::F10, NamedKey::F10},
    KeyMeaning{KeyCode::F11, NamedKey::F11},
    KeyMeaning{KeyCode::F12, NamedKey::F12},
};

struct KeyText {
  KeyCode key;
  std::string_view text;
};

// Holds the keys that type a character but lie outside the letter and digit ranges. The numpad
// operators give the same text as their main-block counterparts, so only the key code tells them
// apart.
constexpr std::array PUNCTUATION = {
    KeyText{KeyCode::Minus, "-"},          KeyText{KeyCode::Equal, "="},
    KeyText{KeyCode::BracketLeft, "["},    KeyText{KeyCode::BracketRight, "]"},
    KeyText{KeyCode::Backslash, "\\"},     KeyText{KeyCode::Semicolon, ";"},
    KeyText{KeyCode::Quote, "'"},          KeyText{KeyCode::Backquote, "`"},
    KeyText{KeyCode::Comma, ","},          KeyText{KeyCode::Period, "."},
    KeyText{KeyCode::Slash, "/"},          KeyText{KeyCode::NumpadAdd, "+"},
    KeyText{KeyCode::NumpadSubtract, "-"}, KeyText{KeyCode::NumpadMultiply, "*"},
    KeyText{KeyCode::NumpadDivide, "/"},   KeyText{KeyCode::NumpadDecimal, "."},
};

// Indexed by distance from `KeyCode::A`, so the letter codes must stay consecutive and in this
// order. The digits rely on the same rule for both the top row and the numpad.
constexpr std::string_view LETTERS = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view DIGITS = "0123456789";

bool between(KeyCode key, KeyCode first, KeyCode last) {
  return key >= first && key <= last;
}

// Needs `key` at or after `first`, or the unsigned subtraction wraps to a huge number; callers
// check with `between` first.
std::size_t offset(KeyCode key, KeyCode first) {
  return static_cast<std::size_t>(key) - static_cast<std::size_t>(first);
}

LogicalKey logical_key_for(KeyCode key_code, const std::string& text) {
  // Names win over text, so Enter stays a named key even if a backend passes a line break with it.
  if (const auto named = named_key_for(key_code)) return LogicalKey::named(*named);
  if (!text.empty()) return LogicalKey::character(text);
  return LogicalKey::named(NamedKey::Unidentified);
}

}  // namespace

std::optional<NamedKey> named_key_for(KeyCode key_code) {
  for (const auto& meaning : NAMED_KEYS) {
    if (meaning.key == key_code) return meaning.named;
  }
  return std::nullopt;
}

// The views point into string literals and so stay valid for the whole run. `KeyCode::C` has
// offset 2 and gives "c"; Enter matches nothing and gives an empty view.
std::string_view unshifted_text(KeyCode key_code) {
  if (between(key_code, KeyCode::A, KeyCode::Z)) return LETTERS.substr(offset(key_code, KeyCode::A), 1);
  if (between(key_code, KeyCode::Digit0, KeyCode::Digit9)) {
    return DIGITS.substr(offset(key_code, KeyCode::Digit0), 1);
  }
  if (between(key_code, KeyCode::Numpad0, KeyCode::Numpad9)) {
    return DIGITS.substr(offset(key_code, KeyCode::Numpad0), 1);
  }
  if (key_code == KeyCode::Space) return " ";
  for (const auto& entry : PUNCTUATION) {
    if (entry.key == key_code) return entry.text;
  }
  return {};
}

KeyEvent key_press(KeyCode key_code, std::string text, bool repeat) {
  KeyEvent event;
  event.key_code = key_code;
  event.state = ButtonState::Pressed;
  event.repeat = repeat;
  // Takes a copy of `text`, so it has to come before the move below.
  event.logical_key = logical_key_for(key_code, text);
  if (event.logical_key.is(NamedKey::Space)) {
    // Space counts as named, so it has no character text to copy; it gets " " whatever the caller
    // passed.
    event.text.emplace(1, ' ');
  } else if (event.logical_key.character_text()) {
    event.text = std::move(text);
  }
  return event;
}

KeyEvent key_release(KeyCode key_code) {
  KeyEvent event;
  event.key_code = key_code;
  event.state = ButtonState::Released;
  // A press of A with text "A" is followed by a release whose logical key is "a", so pair the two
  // by `key_code`. The event's own `text` stays unset.
  event.logical_key = logical_key_for(key_code, std::string(unshifted_text(key_code)));
  return event;
}

}  // namespace engine
