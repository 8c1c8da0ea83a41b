#pragma once

#include "engine/ecs/deferred.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/emit_input.hpp"
#include "engine/window/input_script.hpp"
#include "engine/window/window.hpp"

namespace engine {

// First schedule of a headless run: plays the script's next frame into the input event streams and
// the window's cursor, in the order the script lists them. The cursor lands through a command, so the
// window is written (and marked changed) only in frames that move it.
void headless_window_system(OptionalResource<InputScript> script, OptionalResource<const Window> window,
                            InputEmitters input, Deferred commands);

}  // namespace engine
