#pragma once

#include <utility>

#include "engine/app/app.hpp"
#include "engine/window/window.hpp"

namespace engine {

// The real desktop window through SDL2, in place of the headless backend: opens the primary window
// with its OpenGL context (`GlSurface`), turns SDL's events into the engine's input events and the
// window's cursor at the start of every frame, applies changes of the `Window` record, offers the
// desktop clipboard, and answers a close request with `ExitRequest`. Presents in the last schedule
// (set `WindowPresent`), and brings the GL renderer that draws into the context (`add_gl_rendering`). A
// window that cannot be opened is a fatal start-up error.
class SdlWindowPlugin final : public Plugin {
 public:
  SdlWindowPlugin() = default;
  explicit SdlWindowPlugin(Window primary) : primary_window(std::move(primary)) {}

  void build(App& app) override;

  Window primary_window;
};

}  // namespace engine
