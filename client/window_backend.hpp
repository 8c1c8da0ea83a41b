#pragma once

#include "engine/app/app.hpp"
#include "engine/window/window.hpp"

namespace client {

// Opens the desktop window with its GL renderer. The desktop window's own file sets it before `main` in the
// programs that link it (the game, the GPU tests), so that the client library and the headless programs
// link neither SDL nor GL; elsewhere it stays empty.
using DesktopWindowOpener = void (*)(engine::App& app, const engine::Window& window);
DesktopWindowOpener& desktop_window_opener();

}  // namespace client
