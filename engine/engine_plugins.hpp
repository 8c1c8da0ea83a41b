#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/log/layer.hpp"
#include "engine/window/window.hpp"

namespace engine {

enum class WindowBackend : uint8_t {
  Headless,  // no window: tests and unattended runs
  Sdl,       // the desktop window with its GL context and the renderer
};

// What a program tells the engine about itself before its own plugins go in.
struct EngineSetup {
  Window window{};
  WindowBackend backend = WindowBackend::Sdl;
  std::filesystem::path asset_root = "assets";
  // The program's log layer, asked for once; null for none.
  std::function<std::shared_ptr<log::Layer>()> log_layer{};
  // The UI's font files, the first that opens wins.
  std::vector<std::filesystem::path> font_candidates{};
};

// The engine as every program of the game uses it, in the order start-up needs: logging first, the
// window, input, transforms, diagnostics, assets, scenes, animation, the renderer and the UI.
void add_engine_plugins(App& app, EngineSetup setup);

}  // namespace engine
