#pragma once

#include <bitset>
#include <cstddef>
#include <initializer_list>

#include "engine/input/key_code.hpp"

namespace engine {

// Which buttons of one kind are held, and which went down or up in the current frame. The input
// systems clear the frame's edges before they apply the frame's events, so `just_pressed` holds for
// exactly one frame. A press and a release within one frame count as both edges.
template <class T>
class InputState {
 public:
  void press(T button) {
    if (!held_.test(index(button))) went_down_.set(index(button));
    held_.set(index(button));
  }
  void release(T button) {
    if (held_.test(index(button))) went_up_.set(index(button));
    held_.reset(index(button));
  }
  // Releases everything held (the window lost the keyboard).
  void release_all() {
    went_up_ |= held_;
    held_.reset();
  }
  // Forgets the edges of the frame before.
  void clear_frame() {
    went_down_.reset();
    went_up_.reset();
  }
  bool pressed(T button) const { return held_.test(index(button)); }
  bool just_pressed(T button) const { return went_down_.test(index(button)); }
  bool just_released(T button) const { return went_up_.test(index(button)); }

  bool any_pressed(std::initializer_list<T> buttons) const {
    for (const T button : buttons) {
      if (pressed(button)) return true;
    }
    return false;
  }
  bool any_just_pressed(std::initializer_list<T> buttons) const {
    for (const T button : buttons) {
      if (just_pressed(button)) return true;
    }
    return false;
  }

 private:
  static constexpr std::size_t capacity = 256;
  static_assert(sizeof(T) == 1, "buttons are one-byte enumerations");
  static std::size_t index(T button) { return static_cast<std::size_t>(button); }

  std::bitset<capacity> held_;
  std::bitset<capacity> went_down_;
  std::bitset<capacity> went_up_;
};

}  // namespace engine
