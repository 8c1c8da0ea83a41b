#pragma once

#include "engine/app/app.hpp"
#include "engine/window/window.hpp"

namespace engine {

// Opens the desktop window with its GL renderer. The SDL library's registering object sets it before `main`
// in the programs that link it (the game, the GPU tests), so that the headless programs and the unit tests
// link neither SDL nor GL; elsewhere it stays empty.
using DesktopWindowOpener = void (*)(App& app, const Window& window);
DesktopWindowOpener& desktop_window_opener();

}  // namespace engine
