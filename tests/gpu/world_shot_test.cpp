// The island through the real window and renderer, from a few poses of the game camera: the start-up view
// down on the campfire, a low view across the island with the sky above it, and the fire close up. One
// app for every check, so that the assets load once. Runs under Xvfb; the pictures stay in
// world_shots/ below the working directory for a look by eye.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/gpu/capture.hpp"
#include "tests/gpu/shot.hpp"
#include "tests/gpu/world_view.hpp"

namespace client {
namespace {

using gpu_test::Rgb;
using gpu_test::Shot;

bool grass(Rgb p) {
  return p.g > p.r + 10 && p.g > p.b + 10;
}
bool water(Rgb p) {
  return p.b > p.r + 20 && p.b >= p.g;
}
// The sky box's daylight: pale to mid blue, bright, blue above green above red.
bool sky(Rgb p) {
  return p.b > 150 && p.b >= p.g && p.g >= p.r && p.b > p.r + 15;
}
// The flames: hot yellow to orange, brighter in red than sand or sunlit grass ever get, far less blue.
bool flame(Rgb p) {
  return p.r >= 235 && p.g >= 120 && p.r >= p.g && p.b <= p.r - 60;
}

template <class Test>
int count(const Shot& image, int x0, int y0, int x1, int y1, Test test, int step = 4) {
  int n = 0;
  for (int y = y0; y < y1; y += step)
    for (int x = x0; x < x1; x += step)
      n += test(image.at(x, y)) ? 1 : 0;
  return n;
}

// Share of sampled pixels of a region that pass the test, in percent.
template <class Test>
int percent(const Shot& image, int x0, int y0, int x1, int y1, Test test) {
  const int step = 4;
  const int samples = ((x1 - x0 + step - 1) / step) * ((y1 - y0 + step - 1) / step);
  return samples > 0 ? 100 * count(image, x0, y0, x1, y1, test, step) / samples : 0;
}

// Mean colour of a region.
Rgb mean(const Shot& image, int x0, int y0, int x1, int y1) {
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = y0; y < y1; y += 2)
    for (int x = x0; x < x1; x += 2) {
      const Rgb p = image.at(x, y);
      r += p.r, g += p.g, b += p.b, ++n;
    }
  if (n == 0) return {};
  return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

class WorldShot : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app_ = std::make_unique<engine::App>();
    gpu_test::build_world_view(*app_, 1920, 1080, TOVRANE_ASSET_DIR);
    ready_ = gpu_test::run_until_ready(*app_, std::chrono::seconds(90));
  }
  static void TearDownTestSuite() { app_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(ready_) << "the island did not finish loading";
    ASSERT_EQ(app_->world().resource<engine::CurrentState<AppState>>()->value, AppState::Game);
  }

  // Draws the next frame from the pose and saves it; the path is printed for a look by eye.
  static std::filesystem::path capture(const std::string& name, glm::vec3 eye, glm::vec3 focus) {
    const auto path = gpu_test::shot_file("world_shots", name);
    gpu_test::place_game_camera(app_->world(), eye, focus);
    gpu_test::hide_hud(app_->world());
    app_->update();  // one frame at the new pose, so that nothing of the last one is still shown
    gpu_test::capture(*app_, path);
    return path;
  }

  static inline std::unique_ptr<engine::App> app_;
  static inline bool ready_ = false;
};

TEST_F(WorldShot, StartViewShowsGrassAroundTheCampfireAndTheSeaBeside) {
  const Shot image(capture("start_view", CAMERA_START, CAMERA_START_FOCUS));
  ASSERT_TRUE(image.loaded());
  ASSERT_EQ(image.width(), 1920);
  ASSERT_EQ(image.height(), 1080);

  // Samples over the whole frame: much of it green (grass), a good part blue (the sea west of the campfire).
  const int green = count(image, 0, 0, image.width(), image.height(), grass, 8);
  const int blue = count(image, 0, 0, image.width(), image.height(), water, 8);
  // The far left at mid height is open water.
  const Rgb sea = image.at(60, image.height() / 2);
  EXPECT_GT(sea.b, sea.r + 20) << sea.r << "," << sea.g << "," << sea.b;
  EXPECT_GT(green, 8000);
  EXPECT_GT(blue, 2000);
  std::fprintf(stderr, "start view: %d green and %d water samples\n", green, blue);
}

TEST_F(WorldShot, CampfireViewShowsSkyAboveTheIslandAndSeaInFront) {
  const Shot image(capture("campfire_view", gpu_test::CAMPFIRE_VIEW_EYE, gpu_test::CAMPFIRE_VIEW_FOCUS));
  ASSERT_TRUE(image.loaded());
  const int w = image.width();
  const int h = image.height();

  // The upper quarter is sky, and its gradient runs the right way up: deeper blue towards the zenith,
  // paler towards the horizon.
  const int sky_share = percent(image, 0, 0, w, h / 4, sky);
  const Rgb top = mean(image, 0, 0, w, h / 20);
  const Rgb lower = mean(image, 0, h * 5 / 20, w, h * 6 / 20);
  EXPECT_GE(sky_share, 95) << top.r << "," << top.g << "," << top.b;
  EXPECT_GT(top.b - top.r, lower.b - lower.r + 5) << "top " << top.r << "," << top.g << "," << top.b
                                                  << " lower " << lower.r << "," << lower.g << "," << lower.b;
  EXPECT_GT(lower.luminance(), top.luminance());

  // The sea fills the bottom of the frame in front of the shore, left of the beach.
  const int sea_share = percent(image, w * 15 / 100, h * 9 / 10, w * 55 / 100, h, water);
  EXPECT_GE(sea_share, 90);
  // Grass across the island right of the fire, between trees, rocks and the path.
  const int grass_share = percent(image, w * 6 / 10, h * 4 / 10, w, h * 6 / 10, grass);
  EXPECT_GE(grass_share, 50);
  EXPECT_EQ(percent(image, w * 6 / 10, h * 4 / 10, w, h * 6 / 10, sky), 0) << "sky below the horizon";
  // The fire burns at the frame centre, where the camera looks.
  const int fire = count(image, w * 45 / 100, h * 45 / 100, w * 55 / 100, h * 60 / 100, flame, 2);
  EXPECT_GT(fire, 10);
  std::fprintf(stderr, "campfire view: sky %d%%, sea %d%%, grass %d%%, %d flame samples\n", sky_share,
               sea_share, grass_share, fire);
}

TEST_F(WorldShot, CampfireCloseUpShowsFlamesAtTheCentre) {
  const Shot image(capture("campfire_close", gpu_test::CAMPFIRE_CLOSE_EYE, gpu_test::CAMPFIRE_CLOSE_FOCUS));
  ASSERT_TRUE(image.loaded());
  const int w = image.width();
  const int h = image.height();

  // The flames stand in the middle of the frame; the edges show none of them.
  const int centre = count(image, w * 35 / 100, h * 2 / 10, w * 65 / 100, h * 8 / 10, flame);
  const int edges = count(image, 0, 0, w / 10, h, flame) + count(image, w * 9 / 10, 0, w, h, flame);
  EXPECT_GT(centre, 2000);
  EXPECT_LT(edges, centre / 20);
  std::fprintf(stderr, "campfire close-up: %d flame samples at the centre, %d at the edges\n", centre, edges);
}

}  // namespace
}  // namespace client
