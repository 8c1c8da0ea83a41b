#pragma once

#include <glm/vec2.hpp>

#include <deque>
#include <string>
#include <variant>
#include <vector>

#include "engine/input/events.hpp"
#include "engine/input/key_code.hpp"

namespace engine {

// What the headless backend plays back: one list of happenings per frame. Calls add to the frame being
// written; `next_frame` starts the next one, so a script reads like the frames it stands for.
class InputScript {
 public:
  struct CursorMove {
    glm::vec2 physical;
  };
  struct CursorLeave {};
  using Happening =
      std::variant<KeyEvent, MouseButtonEvent, WheelEvent, MotionEvent, CursorMove, CursorLeave>;

  // A press with the text it types; letters, digits and punctuation type their unshifted character
  // when no text is given. Named keys never carry text (Space always carries " ").
  InputScript& press(KeyCode key);
  InputScript& press(KeyCode key, std::string text);
  InputScript& repeat(KeyCode key);
  InputScript& release(KeyCode key);
  // A press followed by its release in the same frame.
  InputScript& tap(KeyCode key);

  InputScript& press(MouseButton button);
  InputScript& release(MouseButton button);
  InputScript& click(MouseButton button);

  InputScript& wheel(float y, WheelUnit unit = WheelUnit::Line, float x = 0.0f);
  InputScript& motion(glm::vec2 delta);
  // Moves the cursor to a point in physical pixels, entering the window if it was outside.
  InputScript& cursor_to(glm::vec2 physical);
  InputScript& cursor_leave();

  InputScript& next_frame();

  bool empty() const { return frames_.empty(); }
  // The oldest frame's happenings, removed from the script; empty when the script has run out.
  std::vector<Happening> take_frame();

 private:
  InputScript& add(Happening happening);

  std::deque<std::vector<Happening>> frames_;
};

}  // namespace engine
