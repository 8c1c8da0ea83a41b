#pragma once

#include "engine/ecs/world.hpp"

namespace engine {

// First schedule of a headless run: plays the script's next frame into the input event streams and
// the window's cursor, in the order the script lists them. It takes the world so that the window is
// written (and marked changed) only in frames that move the cursor.
void headless_window_system(World& world);

}  // namespace engine
