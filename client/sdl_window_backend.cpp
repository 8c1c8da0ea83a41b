// The desktop window of the client: linked as an object file into the programs that open it.

#include "client/window_backend.hpp"
#include "engine/window/sdl_window_plugin.hpp"

namespace client {

namespace {

void open_sdl_window(engine::App& app, const engine::Window& window) {
  app.add_plugin(engine::SdlWindowPlugin(window));
}

const bool registered = (desktop_window_opener() = &open_sdl_window, true);

}  // namespace

}  // namespace client
