#pragma once
// The game client as it starts, but on an SDL window of a size the test picks, with no vsync and no frame
// cap to speak of, so that pictures and timings do not wait for either.

#include <cstdint>

#include "client/app/assembly.hpp"
#include "engine/app/app.hpp"
#include "engine/window/window.hpp"

namespace gpu_test {

inline void build_client_window(engine::App& app, uint32_t width, uint32_t height, const char* asset_dir) {
  client::AppConfig config;
  config.backend = client::WindowBackend::Sdl;
  config.build_tag = "C146S62";
  config.asset_dir = asset_dir;
  config.options.fullscreen = false;
  config.options.vsync = false;
  config.options.frame_limit = 100000;
  client::build_app(app, config);
  auto* window = app.world().resource_mut<engine::Window>();
  window->resolution.physical_width = width;
  window->resolution.physical_height = height;
}

}  // namespace gpu_test
