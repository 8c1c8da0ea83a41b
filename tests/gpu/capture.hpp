#pragma once
// Taking a screenshot of an app's next frame and waiting until its file is written.

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/render/screenshot.hpp"

namespace gpu_test {

// Asks for a screenshot of the next presented frame and waits until the file has been written (the
// writer thread counts it off, so no further frames are drawn meanwhile); false when it never appeared.
inline bool capture(engine::App& app, const std::filesystem::path& path) {
  std::filesystem::remove(path);
  app.world().resource_mut<engine::Messages<engine::ScreenshotRequest>>()->emit({path.string()});
  app.update();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (app.world().resource<engine::ScreenshotsInFlight>()->pending() > 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return std::filesystem::exists(path);
}

}  // namespace gpu_test
