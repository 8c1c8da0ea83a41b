#pragma once

#include "engine/ecs/messages.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/events.hpp"
#include "engine/input/input_state.hpp"

namespace engine {

// Pre-update: forgets last frame's edges, then applies this frame's presses and releases.
void keyboard_input_system(Resource<InputState<KeyCode>> keys, Receive<KeyEvent> events);
void mouse_button_input_system(Resource<InputState<MouseButton>> buttons, Receive<MouseButtonEvent> events);

}  // namespace engine
