// Runs the render demo once under Xvfb (every scene, one screenshot each) and checks what the
// pictures show.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "tests/gpu/shot.hpp"

namespace {

// The demo runs as a separate process before the first test, and its exit status and picture
// directory stay in static members that the tests share. Each test then only reads files, so the
// tests need no order among themselves. Pixel tests load one scene's picture, stop if it did not
// load, and compare chosen pixels with a fixed colour or with each other. Comparing within one
// picture checks light and shadow without pinning exact shades.
constexpr int width = 640;
// Both sizes must agree with the --size argument below. The fixed sample points rely on them too:
// (320, 180) is the centre.
constexpr int height = 360;

using gpu_test::distance;
using gpu_test::Rgb;
using gpu_test::Shot;

// GoogleTest builds a new fixture object for every test, so what the single demo run leaves behind
// has to be static.
class RenderSmoke : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    shots_ = std::filesystem::temp_directory_path() / ("tovrane_render_smoke_" + std::to_string(::getpid()));
    std::filesystem::create_directories(shots_);
    // The -a option lets xvfb-run pick a free display number, so a display already in use does not
    // stop the run.
    const std::string command = std::string(TOVRANE_XVFB_RUN) + " -a -s \"-screen 0 1920x1080x24\" " +
                                TOVRANE_RENDER_DEMO + " --scene all --size 640x360 --out " + shots_.string();
    demo_exit_ = std::system(command.c_str());
  }
  // The pictures go even when a test failed, so none remain to look at after the run.
  static void TearDownTestSuite() { std::filesystem::remove_all(shots_); }

  static Shot shot(const std::string& scene) { return Shot(shots_ / (scene + ".png")); }

  static inline std::filesystem::path shots_;
  // Stays -1 until the demo has run, so a run that never happened cannot pass for the 0 of
  // success.
  static inline int demo_exit_ = -1;
};

// A macro, so that a failure is reported at the calling line. It evaluates its arguments several
// times, and a braced Rgb needs its own parentheses because its commas would otherwise split the
// arguments.
#define EXPECT_NEAR_RGB(actual, expected, tolerance)                                                     \
  EXPECT_LE(distance((actual), (expected)), (tolerance))                                                 \
      << "got (" << (actual).r << ", " << (actual).g << ", " << (actual).b << ") want (" << (expected).r \
      << ", " << (expected).g << ", " << (expected).b << ")"

TEST_F(RenderSmoke, DemoRunsEveryScene) {
  EXPECT_EQ(demo_exit_, 0);
}

TEST_F(RenderSmoke, ScreenshotIsPngOfWindowSize) {
  std::ifstream file(shots_ / "clear.png", std::ios::binary);
  // Zeroed first, so a missing or short file fails the comparison instead of leaving stray bytes
  // in it.
  std::array<char, 8> signature{};
  file.read(signature.data(), signature.size());
  EXPECT_EQ(std::string(signature.data(), 8), std::string("\x89PNG\r\n\x1a\n", 8));
  int w = 0;
  int h = 0;
  int channels = 0;
  ASSERT_TRUE(stbi_info((shots_ / "clear.png").c_str(), &w, &h, &channels));
  EXPECT_EQ(w, width);
  EXPECT_EQ(h, height);
}

TEST_F(RenderSmoke, ClearColourFillsAnEmptyView) {
  const Shot picture = shot("clear");
  ASSERT_TRUE(picture.loaded());
  EXPECT_NEAR_RGB(picture.at(10, 10), (Rgb{51, 102, 153}), 4);
  EXPECT_NEAR_RGB(picture.at(320, 180), (Rgb{51, 102, 153}), 4);
}

TEST_F(RenderSmoke, SunlitCubeHasDarkSideAndCastsShadow) {
  const Shot picture = shot("shadow");
  ASSERT_TRUE(picture.loaded());
  const Rgb top = picture.at(320, 132);
  const Rgb front = picture.at(320, 190);
  EXPECT_GT(top.luminance(), front.luminance() + 20);
  const Rgb shadowed_ground = picture.at(380, 200);
  const Rgb lit_ground = picture.at(150, 300);
  EXPECT_GT(lit_ground.luminance(), shadowed_ground.luminance() + 80);
}

TEST_F(RenderSmoke, PointLightBrightensTheWallNearIt) {
  const Shot picture = shot("point");
  ASSERT_TRUE(picture.loaded());
  EXPECT_GT(picture.at(100, 180).luminance(), 120);
  EXPECT_LT(picture.at(560, 180).luminance(), 10);
}

TEST_F(RenderSmoke, BlendedQuadMixesWithTheOpaqueOneBehind) {
  const Shot picture = shot("blend");
  ASSERT_TRUE(picture.loaded());
  EXPECT_NEAR_RGB(picture.at(189, 180), (Rgb{255, 0, 0}), 6);
  // 128 is half of 255 in stored values; half in linear light would be stored as about 188, far
  // beyond the tolerance of 12.
  EXPECT_NEAR_RGB(picture.at(320, 180), (Rgb{128, 0, 128}), 12);
}

TEST_F(RenderSmoke, UnlitEmissiveShowsItsColourWithoutLight) {
  const Shot picture = shot("unlit");
  ASSERT_TRUE(picture.loaded());
  EXPECT_NEAR_RGB(picture.at(320, 180), (Rgb{0, 255, 0}), 6);
}

TEST_F(RenderSmoke, CustomMaterialUsesItsShaderImportUniformAndTexture) {
  const Shot picture = shot("custom");
  ASSERT_TRUE(picture.loaded());
  // demo_saturate(0.2, 0.1, 0.8) times the yellow pattern, in sRGB.
  EXPECT_NEAR_RGB(picture.at(320, 180), (Rgb{131, 95, 0}), 8);
}

TEST_F(RenderSmoke, ExtensionReplacesTheFragmentStage) {
  const Shot picture = shot("extension");
  ASSERT_TRUE(picture.loaded());
  // The cel shader's full band shows the base colour itself, which standard lighting never gives.
  EXPECT_NEAR_RGB(picture.at(320, 180), (Rgb{255, 0, 255}), 6);
}

TEST_F(RenderSmoke, FarFloorFadesIntoFog) {
  const Shot picture = shot("fog");
  ASSERT_TRUE(picture.loaded());
  const Rgb fog{204, 51, 51};
  // Row 186 lies just below the middle, where the floor is far away; row 355 is near the bottom
  // edge, where it is close.
  EXPECT_LE(distance(picture.at(320, 186), fog), 12);
  EXPECT_GT(distance(picture.at(320, 355), fog), 120);
}

TEST_F(RenderSmoke, SkyboxShowsBehindTheScene) {
  const Shot picture = shot("skybox");
  ASSERT_TRUE(picture.loaded());
  const Rgb sky = picture.at(100, 100);
  EXPECT_GT(sky.b, 180);
  EXPECT_LT(sky.r + sky.g, 30);
  EXPECT_NEAR_RGB(picture.at(485, 180), (Rgb{255, 255, 255}), 6);
}

TEST_F(RenderSmoke, ImageCameraPictureAppearsUprightInTheFrame) {
  const Shot picture = shot("image");
  ASSERT_TRUE(picture.loaded());
  // The two colours sit at different heights and sides, so a flipped picture would fail.
  EXPECT_NEAR_RGB(picture.at(400, 260), (Rgb{255, 255, 0}), 8);
  EXPECT_NEAR_RGB(picture.at(250, 120), (Rgb{0, 255, 0}), 8);
  EXPECT_NEAR_RGB(picture.at(20, 20), (Rgb{0, 0, 0}), 4);
}

TEST_F(RenderSmoke, BulbLitStageShowsItsModelClearly) {
  const Shot picture = shot("stage");
  ASSERT_TRUE(picture.loaded());
  EXPECT_GT(picture.at(320, 180).luminance(), picture.at(50, 50).luminance() + 50);
}

TEST_F(RenderSmoke, DebugLinesAreDrawn) {
  const Shot picture = shot("lines");
  ASSERT_TRUE(picture.loaded());
  // Lines are thin, so matching pixels are counted over the whole picture instead of sampling one
  // exact spot.
  EXPECT_GT(picture.count_near({255, 51, 204}, 12), 300);
  EXPECT_GT(picture.count_near({77, 255, 102}, 12), 100);
}

TEST_F(RenderSmoke, SkinnedMeshFollowsItsJoint) {
  const Shot picture = shot("skinned");
  ASSERT_TRUE(picture.loaded());
  EXPECT_NEAR_RGB(picture.at(450, 180), (Rgb{255, 188, 0}), 8);
  EXPECT_NEAR_RGB(picture.at(320, 180), (Rgb{0, 0, 0}), 4);
}

TEST_F(RenderSmoke, OverlayPassDrawsOverTheScene) {
  const Shot picture = shot("overlay");
  ASSERT_TRUE(picture.loaded());
  EXPECT_NEAR_RGB(picture.at(50, 50), (Rgb{255, 128, 0}), 4);
  EXPECT_NEAR_RGB(picture.at(300, 300), (Rgb{51, 51, 51}), 4);
}

TEST_F(RenderSmoke, ShadowMarkersStopCastingAndReceiving) {
  const Shot picture = shot("markers");
  ASSERT_TRUE(picture.loaded());
  // This lit ground is the reference for its column. The shadow has to be over 60 darker, which
  // also rules out a uniformly dark picture passing the equality check at row 126.
  const int lit_left = picture.at(229, 170).luminance();
  EXPECT_GT(lit_left, picture.at(229, 216).luminance() + 60);  // the caster's shadow
  EXPECT_NEAR(picture.at(229, 126).luminance(), lit_left, 6);  // the cube that casts nothing
  EXPECT_NEAR(picture.at(470, 180).luminance(), picture.at(470, 120).luminance(),
              6);  // ground that shows none
}

}  // namespace
