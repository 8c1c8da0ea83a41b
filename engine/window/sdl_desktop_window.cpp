// The desktop window: linked as an object file into the programs that open it, so that it is never dropped.

#include "engine/window/desktop_window.hpp"
#include "engine/window/sdl_window_plugin.hpp"

namespace engine {

namespace {

void open_sdl_window(App& app, const Window& window) {
  app.add_plugin(SdlWindowPlugin(window));
}

const bool registered = (desktop_window_opener() = &open_sdl_window, true);

}  // namespace

}  // namespace engine
