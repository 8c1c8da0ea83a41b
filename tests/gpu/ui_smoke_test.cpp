// Draws a small UI through the real window and renderer (under Xvfb) and checks screenshots: a panel
// with a rounded 2 px border, a line of symbols with a shadow, and a tinted image; a camera's picture
// shown by the UI, an image that never loads, and a label standing in the 3-D world.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include <glm/gtc/quaternion.hpp>

#include <unistd.h>

#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/ui/world_text.hpp"
#include "engine/window/sdl_window_plugin.hpp"
#include "engine/window/window.hpp"
#include "tests/gpu/capture.hpp"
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

constexpr const char* dejavu_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::filesystem::path shot_file(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("tovrane_" + name + "_" + std::to_string(::getpid()) + ".png");
}

// A real window of the given size with the renderer and the UI.
void open_ui_window(App& app, std::string title, uint32_t width, uint32_t height) {
  Window window;
  window.title = std::move(title);
  window.resolution.physical_width = width;
  window.resolution.physical_height = height;
  window.present_mode = PresentMode::AutoNoVsync;
  app.add_plugins(SdlWindowPlugin(window), InputPlugin{}, AssetPlugin(std::filesystem::temp_directory_path()),
                  TransformPlugin{}, RenderPlugin{}, UiPlugin({dejavu_sans}));
}

TEST(UiGpuSmoke, PanelTextShadowAndTintedImageShowTheirColours) {
  const std::filesystem::path shot_path = shot_file("ui_smoke");
  App app;
  open_ui_window(app, "ui smoke", 320, 200);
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
  const Entity root = world.spawn(panel, BackgroundColor{{0.2f, 0.4f, 0.8f, 1.0f}},
                                  BorderColor{{1.0f, 1.0f, 0.0f, 1.0f}}, BorderRadius::all(12));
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

  for (int i = 0; i < 3; ++i)
    app.update();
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

Entity spawn_unlit_cube(World& world, glm::vec3 at, float size, glm::vec4 linear_color) {
  StandardMaterial material;
  material.base_color = linear_color;
  material.unlit = true;
  const Handle<StandardMaterial> handle = world.resource_mut<AssetStore<StandardMaterial>>()->add(material);
  const Handle<Mesh> mesh = world.resource_mut<AssetStore<Mesh>>()->add(cuboid_mesh(glm::vec3(size)));
  return world.spawn(from_translation(at), MeshRef{mesh}, MaterialRef<StandardMaterial>{handle});
}

UiNode absolute_at(float left, float top, float width, float height) {
  UiNode node;
  node.position_type = PositionType::Absolute;
  node.left = Val::px(left);
  node.top = Val::px(top);
  node.width = Val::px(width);
  node.height = Val::px(height);
  return node;
}

TEST(UiGpuSmoke, CameraPictureMissingImageAndWorldLabel) {
  const std::filesystem::path shot_path = shot_file("ui_views");
  App app;
  open_ui_window(app, "ui views", 480, 260);
  World& world = app.world();

  // Cameras look along -Z: both below face the scene straight on.
  // A camera far from the window's scene draws a red cube into the upper half of a 200 x 150 picture.
  auto target = make_image(200, 150, 1, ImageFormat::Rgba8Srgb, std::vector<uint8_t>(200 * 150 * 4, 0));
  ASSERT_TRUE(target);
  const Handle<Image> picture = world.resource_mut<AssetStore<Image>>()->add(std::move(*target));
  Camera3d picture_camera;
  picture_camera.order = -1;
  picture_camera.target_image = picture;
  picture_camera.clear = CameraClear::with_color({0.15f, 0.15f, 0.18f, 1.0f});
  world.spawn(picture_camera, from_translation({100, 0, 5}));
  spawn_unlit_cube(world, {100, 1.0f, 0}, 1.0f, {1, 0, 0, 1});

  // The window's camera: a blue cube with a white label above it, right of the UI.
  Camera3d window_camera;
  window_camera.clear = CameraClear::with_color({0, 0, 0, 1});
  const Entity eye = world.spawn(window_camera, from_translation({0, 0, 5}));
  spawn_unlit_cube(world, {2.6f, -0.9f, 0}, 0.6f, {0, 0, 1, 1});
  const glm::vec3 label_at{2.6f, -0.2f, 0};
  world.spawn(from_translation(label_at), WorldText{"Label", 0.5f, {1, 1, 1, 1}});

  const Entity shown = world.spawn(absolute_at(20, 20, 200, 150), UiImage{picture});
  const Entity loading = world.spawn(absolute_at(240, 20, 80, 80), BackgroundColor{{0.1f, 0.5f, 0.1f, 1.0f}},
                                     UiImage{make_handle<Image>()});

  for (int i = 0; i < 3; ++i)
    app.update();
  ASSERT_TRUE(gpu_test::capture(app, shot_path)) << shot_path;
  const Shot shot(shot_path);
  ASSERT_TRUE(shot.loaded()) << shot_path;

  // The picture, right way up: the clear colour below, the red cube near the top.
  const LayoutBox& box = *world.get<LayoutBox>(shown);
  EXPECT_EQ(box.size, glm::vec2(200, 150));
  const int left = static_cast<int>(box.position.x);
  const int top = static_cast<int>(box.position.y);
  for (const int y : {100, 120, 140})
    EXPECT_COLOR(shot, left + 100, top + y, (Rgb{38, 38, 46}), 1);
  EXPECT_COLOR(shot, left + 100, top + 38, (Rgb{255, 0, 0}), 8);
  EXPECT_EQ(shot.count_near(left, top + 75, left + 200, top + 150, Rgb{255, 0, 0}, 60), 0);
  // The image that never loads shows its node's background, not a white square.
  const LayoutBox& empty = *world.get<LayoutBox>(loading);
  EXPECT_COLOR(shot, static_cast<int>(empty.position.x + 40), static_cast<int>(empty.position.y + 40),
               (Rgb{26, 128, 26}), 2);
  // The label over the blue cube: white glyph pixels inside its box on screen.
  const glm::vec2 viewport{480, 260};
  const auto centre = world_to_viewport(window_camera, *world.get<WorldTransform>(eye), viewport, label_at);
  ASSERT_TRUE(centre);
  const int cx = static_cast<int>(centre->x);
  const int cy = static_cast<int>(centre->y);
  EXPECT_GT(shot.count_near(cx - 50, cy - 15, cx + 50, cy + 15, Rgb{255, 255, 255}, 40), 30);
  const auto cube =
      world_to_viewport(window_camera, *world.get<WorldTransform>(eye), viewport, {2.6f, -0.9f, 0});
  ASSERT_TRUE(cube);
  EXPECT_COLOR(shot, static_cast<int>(cube->x), static_cast<int>(cube->y), (Rgb{0, 0, 255}), 8);
  std::filesystem::remove(shot_path);
}

}  // namespace
}  // namespace engine
