/*
 * Sets up the input resources, the four event streams and the two pre-update systems that turn key
 * and button events into state.
 */
#include "engine/input/input_plugin.hpp"

#include "engine/input/emit_input.hpp"
#include "engine/input/events.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/input_systems.hpp"

namespace engine {

void add_input_messages(App& app) {
  app.init_resource<InputOrder>();
  app.add_message<KeyEvent>()
      .add_message<MouseButtonEvent>()
      .add_message<WheelEvent>()
      .add_message<MotionEvent>();
}

void InputPlugin::build(App& app) {
  add_input_messages(app);
  // Wheel and motion events get no state resource here; they exist just as streams.
  app.init_resource<InputState<KeyCode>>().init_resource<InputState<MouseButton>>().add_systems(
      PreUpdate, system<keyboard_input_system>(), system<mouse_button_input_system>());
}

}  // namespace engine
