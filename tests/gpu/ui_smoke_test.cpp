// Draws a small UI through the real window and renderer (under Xvfb) and checks a screenshot: a panel
// with a rounded 2 px border, a line of symbols with a shadow, and a tinted image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/sdl_window_plugin.hpp"
#include "engine/window/window.hpp"
#include "tests/gpu/shot.hpp"

namespace engine {
namespace {

using gpu_test::distance;
using gpu_test::Rgb;
using gpu_test::Shot;

#define EXPECT_COLOR(shot, x, y, expected, tolerance)                                                   \
  do {                                                                                                  \
    const Rgb got = (shot).at(x, y);                                                                    \
    EXPECT_LE(distance(got, expected), tolerance)                                                       \
        << "at (" << (x) << ", " << (y) << ") got (" << got.r << ", " << got.g << ", " << got.b << ")"; \
  } while (false)

TEST(UiGpuSmoke, PanelTextShadowAndTintedImageShowTheirColours) {
  const std::filesystem::path shot_path =
      std::filesystem::temp_directory_path() / ("tovrane_ui_smoke_" + std::to_string(::getpid()) + ".png");
  Window window;
  window.title = "ui smoke";
  window.resolution.physical_width = 320;
  window.resolution.physical_height = 200;
  window.present_mode = PresentMode::AutoNoVsync;

  App app;
  app.add_plugins(SdlWindowPlugin(window), InputPlugin{}, AssetPlugin(std::filesystem::temp_directory_path()),
                  TransformPlugin{}, RenderPlugin{},
                  UiPlugin({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}));
  app.insert_resource(ClearColor{{0.0f, 0.0f, 0.0f, 1.0f}});
  World& world = app.world();

  UiNode panel;
  panel.position_type = PositionType::Absolute;
  panel.left = Val::px(20);
  panel.top = Val::px(20);
  panel.width = Val::px(200);
  panel.height = Val::px(120);
  panel.border = UiRect::all(Val::px(2));
  panel.padding = UiRect::all(Val::px(10));
  panel.flex_direction = FlexDirection::Column;
  panel.align_items = AlignItems::Start;
  panel.row_gap = Val::px(8);
  const Entity root = world.spawn(panel, BackgroundColor{{0.2f, 0.4f, 0.8f, 1.0f}}, BorderColor{{1.0f, 1.0f, 0.0f, 1.0f}},
                                  BorderRadius::all(12));
  UiText symbols;
  symbols.text = "— … ∞ ★ ·";
  symbols.font_size = 24.0f;
  symbols.color = {1.0f, 1.0f, 1.0f, 1.0f};
  symbols.shadow = TextShadow{{1.0f, 0.0f, 0.0f, 1.0f}, {2.0f, 2.0f}};
  spawn_child(world, root, UiNode{}, symbols);
  UiNode picture;
  picture.width = Val::px(40);
  picture.height = Val::px(40);
  const Handle<Image> white = world.resource_mut<AssetStore<Image>>()->add(solid_image(255, 255, 255, 255));
  const Entity image = spawn_child(world, root, picture, UiImage{white, {0.0f, 1.0f, 0.0f, 1.0f}});

  for (int i = 0; i < 3; ++i) app.update();
  world.resource_mut<Messages<ScreenshotRequest>>()->emit({shot_path.string()});
  for (int i = 0; i < 200 && !std::filesystem::exists(shot_path); ++i) {
    app.update();
    ::usleep(10'000);
  }
  ::usleep(200'000);  // the file is written off the frame loop
  const Shot shot(shot_path);
  ASSERT_TRUE(shot.loaded()) << shot_path;
  std::filesystem::remove(shot_path);

  const Rgb black{0, 0, 0};
  const Rgb blue{51, 102, 204};
  const Rgb yellow{255, 255, 0};
  EXPECT_COLOR(shot, 5, 5, black, 8);      // outside the panel
  EXPECT_COLOR(shot, 20, 20, black, 8);    // cut away by the rounded corner
  EXPECT_COLOR(shot, 200, 120, blue, 12);  // the fill
  EXPECT_COLOR(shot, 20, 90, yellow, 24);  // the left border, 2 px wide
  EXPECT_COLOR(shot, 21, 90, yellow, 24);
  EXPECT_COLOR(shot, 23, 90, blue, 24);
  EXPECT_COLOR(shot, 120, 139, yellow, 24);  // the bottom border
  // The image: 40 x 40 below the text, white tinted green.
  const LayoutBox& box = *world.get<LayoutBox>(image);
  const int cx = static_cast<int>(box.position.x + box.size.x / 2);
  const int cy = static_cast<int>(box.position.y + box.size.y / 2);
  EXPECT_COLOR(shot, cx, cy, (Rgb{0, 255, 0}), 12);
  // The symbols: white glyphs over red shadows, both clearly present in the text's line.
  EXPECT_GT(shot.count_near(32, 32, 200, 62, Rgb{255, 255, 255}, 60), 40);
  EXPECT_GT(shot.count_near(32, 32, 200, 64, Rgb{255, 0, 0}, 60), 20);
}

}  // namespace
}  // namespace engine
