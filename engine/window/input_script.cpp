/*
 * Builds a queue of frames through chained calls and hands them out oldest first. Every input
 * method ends in `add`, which appends to the last frame, while `take_frame` removes the front one,
 * so happenings keep the order they were written in.
 */
#include "engine/window/input_script.hpp"

#include <utility>

namespace engine {

InputScript& InputScript::add(Happening happening) {
  // Opens a frame for the first happening, and again after `take_frame` has drained the queue.
  if (frames_.empty()) frames_.emplace_back();
  frames_.back().push_back(std::move(happening));
  return *this;
}

InputScript& InputScript::press(KeyCode key) {
  return press(key, std::string(unshifted_text(key)));
}

InputScript& InputScript::press(KeyCode key, std::string text) {
  return add(key_press(key, std::move(text)));
}

InputScript& InputScript::repeat(KeyCode key) {
  return add(key_press(key, std::string(unshifted_text(key)), true));
}

InputScript& InputScript::release(KeyCode key) {
  return add(key_release(key));
}

InputScript& InputScript::tap(KeyCode key) {
  return press(key).release(key);
}

InputScript& InputScript::press(MouseButton button) {
  return add(MouseButtonEvent{button, ButtonState::Pressed});
}

InputScript& InputScript::release(MouseButton button) {
  return add(MouseButtonEvent{button, ButtonState::Released});
}

InputScript& InputScript::click(MouseButton button) {
  return press(button).release(button);
}

InputScript& InputScript::wheel(float y, WheelUnit unit, float x) {
  return add(WheelEvent{unit, x, y});
}

InputScript& InputScript::motion(glm::vec2 delta) {
  return add(MotionEvent{delta});
}

InputScript& InputScript::cursor_to(glm::vec2 physical) {
  return add(CursorMove{physical});
}

InputScript& InputScript::cursor_leave() {
  return add(CursorLeave{});
}

InputScript& InputScript::next_frame() {
  // On an empty script this leaves two frames, not one: the first stays empty, so a leading
  // `next_frame` gives an idle frame before the input.
  if (frames_.empty()) frames_.emplace_back();
  frames_.emplace_back();
  return *this;
}

std::vector<InputScript::Happening> InputScript::take_frame() {
  if (frames_.empty()) return {};
  std::vector<Happening> frame = std::move(frames_.front());
  frames_.pop_front();
  return frame;
}

}  // namespace engine
