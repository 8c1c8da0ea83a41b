#pragma once
// The real client application on the headless window backend, driven frame by frame.

#include <chrono>
#include <memory>
#include <thread>

#include "client/app/app_state.hpp"
#include "client/app/assembly.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"

namespace client {

inline AppConfig headless_config() {
  AppConfig config;
  config.backend = WindowBackend::Headless;
  config.build_tag = "C146S62";
  config.asset_dir = "assets";
  config.options.frame_limit = 1000;  // keep test frames short
  return config;
}

// The same on the generated asset folder, where the build made one, so that models and clips load.
inline AppConfig generated_assets_config() {
  AppConfig config = headless_config();
#ifdef TOVRANE_ASSET_DIR
  config.asset_dir = TOVRANE_ASSET_DIR;
#endif
  return config;
}

struct HeadlessClient {
  explicit HeadlessClient(const AppConfig& config = headless_config()) { build_app(app, config); }

  template <class T>
  T& get() {
    return *app.world().resource_mut<T>();
  }
  // Looked at without marking it changed.
  AppState state() const { return app.world().resource<engine::CurrentState<AppState>>()->value; }
  void request(AppState next) { get<engine::StateRequest<AppState>>().set(next); }

  // Runs frames until `done` holds (checked after each frame) or the time is up.
  template <class Pred>
  bool update_until(Pred done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      app.update();
      if (done()) return true;
    }
    return false;
  }

  engine::App app;
};

}  // namespace client
