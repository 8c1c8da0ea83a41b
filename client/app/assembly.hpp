#pragma once
// Assembles the client's application: the engine's plugins (window, assets, log output), the application
// state, the state resources, the program's plugins and the core systems, in the order start-up needs.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/options.hpp"
#include "engine/app/app.hpp"
#include "engine/engine_plugins.hpp"
#include "engine/window/window.hpp"

namespace client {

using WindowBackend = engine::WindowBackend;

struct AppConfig {
  Options options;
  std::filesystem::path asset_dir = "assets";
  std::string build_tag;
  bool log_file_open = false;  // attach the crash log's file layer (with the timing layer stacked on it)
  WindowBackend backend = WindowBackend::Sdl;
};

// "TovraneGame ({tag})", 1920 x 1080 at scale factor 1, borderless fullscreen and vsync from the options.
engine::Window primary_window(const Options& options, std::string_view build_tag);

// The UI's font: the one in the asset folder, else the system's DejaVu Sans.
std::vector<std::filesystem::path> ui_font_candidates(const std::filesystem::path& asset_dir);

// The four-line start-up banner.
std::string banner_text(std::string_view build_tag, const std::filesystem::path& exe_dir,
                        const std::filesystem::path& asset_dir);

// Everything but running: the engine's plugin group, AppState, the resources in order, the five
// plugins in order, the poll-then-dispatch chain and the frame limiter.
void build_app(engine::App& app, const AppConfig& config);

}  // namespace client
