// The island through the real window and renderer: the game camera's start-up view looks down on the
// campfire, with grass around it and the sea to the west. Runs under Xvfb.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "client/app_state.hpp"
#include "client/assembly.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/render/screenshot.hpp"
#include "tests/client/temp_dir.hpp"
#include "tests/gpu/shot.hpp"

namespace client {
namespace {

TEST(WorldShot, StartViewShowsGrassAroundTheCampfireAndTheSeaBeside) {
  TempDir dir;
  const auto shot = dir.path() / "island.png";

  engine::App app;
  AppConfig config;
  config.backend = WindowBackend::Sdl;
  config.build_tag = "C146S62";
  config.asset_dir = TOVRANE_ASSET_DIR;
  config.options.vsync = false;
  config.options.frame_limit = 1000;
  build_app(app, config);
  app.world().resource_mut<engine::StateRequest<AppState>>()->set(AppState::Game);

  // Loads finish on worker threads; give them frames, then capture.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (int frame = 0; frame < 40 && std::chrono::steady_clock::now() < deadline; ++frame) {
    app.world().resource<engine::AssetServer>()->wait_for_workers();
    app.update();
  }
  ASSERT_EQ(app.world().resource<engine::CurrentState<AppState>>()->value, AppState::Game);
  app.world().resource_mut<engine::Messages<engine::ScreenshotRequest>>()->emit({shot.string()});
  app.update();
  while (app.world().resource<engine::ScreenshotsInFlight>()->pending() > 0 &&
         std::chrono::steady_clock::now() < deadline) {
    app.update();
  }
  ASSERT_TRUE(std::filesystem::exists(shot));

  const gpu_test::Shot image(shot);
  ASSERT_TRUE(image.loaded());
  ASSERT_EQ(image.width(), 1920);
  ASSERT_EQ(image.height(), 1080);

  // Samples over the whole frame: much of it green (grass), a good part blue (the sea west of the campfire).
  int green = 0;
  int water = 0;
  for (int y = 0; y < image.height(); y += 8) {
    for (int x = 0; x < image.width(); x += 8) {
      const gpu_test::Rgb p = image.at(x, y);
      if (p.g > p.r + 10 && p.g > p.b + 10) ++green;
      if (p.b > p.r + 20 && p.b >= p.g) ++water;
    }
  }
  // The far left at mid height is open water.
  const gpu_test::Rgb sea = image.at(60, image.height() / 2);
  EXPECT_GT(sea.b, sea.r + 20) << sea.r << "," << sea.g << "," << sea.b;
  EXPECT_GT(green, 8000);
  EXPECT_GT(water, 2000);
  std::fprintf(stderr, "island shot: %d green and %d water samples\n", green, water);
}

}  // namespace
}  // namespace client
