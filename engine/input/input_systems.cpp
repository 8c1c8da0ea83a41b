#include "engine/input/input_systems.hpp"

#include <span>

namespace engine {

namespace {

template <class Button, class Event, class Which>
void apply_frame(InputState<Button>& state, std::span<const Event> events, Which which) {
  state.clear_frame();
  for (const Event& event : events) {
    if (event.state == ButtonState::Pressed) {
      state.press(which(event));
    } else {
      state.release(which(event));
    }
  }
}

}  // namespace

void keyboard_input_system(Resource<InputState<KeyCode>> keys, Receive<KeyEvent> events) {
  apply_frame(*keys, events.read(), [](const KeyEvent& event) { return event.key_code; });
}

void mouse_button_input_system(Resource<InputState<MouseButton>> buttons, Receive<MouseButtonEvent> events) {
  apply_frame(*buttons, events.read(), [](const MouseButtonEvent& event) { return event.button; });
}

}  // namespace engine
