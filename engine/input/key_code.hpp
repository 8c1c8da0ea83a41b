#pragma once

#include <cstdint>

namespace engine {

// A physical key, named by its place on a US keyboard whatever the layout prints on it.
// clang-format off
enum class KeyCode : std::uint8_t {
  Unidentified,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  ArrowLeft, ArrowRight, ArrowUp, ArrowDown,
  Enter, Escape, Tab, Space, Backspace, Delete, Insert, Home, End, PageUp, PageDown,
  ShiftLeft, ShiftRight, ControlLeft, ControlRight, AltLeft, AltRight, SuperLeft, SuperRight,
  CapsLock,
  Minus, Equal, BracketLeft, BracketRight, Backslash, Semicolon, Quote, Backquote, Comma, Period, Slash,
  Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
  NumpadAdd, NumpadSubtract, NumpadMultiply, NumpadDivide, NumpadDecimal, NumpadEnter,
  PrintScreen, ScrollLock, Pause, NumLock, ContextMenu,
};
// clang-format on

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward };

enum class ButtonState : std::uint8_t { Pressed, Released };

}  // namespace engine
