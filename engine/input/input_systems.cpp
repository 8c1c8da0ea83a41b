/*
 * Both systems share one routine that replays the frame's events, in order, into a state resource;
 * a small function passed in picks the button of each event or skips it.
 */
#include "engine/input/input_systems.hpp"

#include <optional>
#include <span>

namespace engine {

namespace {

template <class Button, class Event, class Which>
void apply_frame(InputState<Button>& state, std::span<const Event> events, Which which) {
  // Runs even when no event came; otherwise an edge would last past its frame.
  state.clear_frame();
  for (const Event& event : events) {
    const auto button = which(event);
    if (!button) continue;
    // A press then a release in one batch leaves the button up with both edges set.
    if (event.state == ButtonState::Pressed) {
      state.press(*button);
    } else {
      state.release(*button);
    }
  }
}

}  // namespace

void keyboard_input_system(Resource<InputState<KeyCode>> keys, Receive<KeyEvent> events) {
  // Text from an input method comes without a physical key; pressing "no key" would never be released.
  apply_frame(*keys, events.read(), [](const KeyEvent& event) {
    return event.key_code == KeyCode::Unidentified ? std::nullopt : std::optional(event.key_code);
  });
}

void mouse_button_input_system(Resource<InputState<MouseButton>> buttons, Receive<MouseButtonEvent> events) {
  apply_frame(*buttons, events.read(),
              [](const MouseButtonEvent& event) { return std::optional(event.button); });
}

}  // namespace engine
