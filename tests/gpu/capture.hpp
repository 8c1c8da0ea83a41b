#pragma once
// Taking a screenshot of an app's next frame and waiting until its file is written.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/render/screenshot.hpp"

namespace gpu_test {

// "<folder>/<name>.png" below the test's working folder, the folder made if it is absent.
inline std::filesystem::path shot_file(const std::string& folder, const std::string& name) {
  const auto dir = std::filesystem::absolute(folder);
  std::filesystem::create_directories(dir);
  return dir / (name + ".png");
}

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
  const bool written = std::filesystem::exists(path);
  // Every picture is looked at by a person too: say where it went.
  if (written) std::fprintf(stderr, "shot: %s\n", path.c_str());
  return written;
}

}  // namespace gpu_test
