// The HUD over the island through the real window and renderer: the player plate with its red health bar,
// both round buttons with their pictures, a gather bar half full with its label, and nothing where the
// hidden parts of the tree sit. One app and one picture for every check; it stays in hud_shots/ below the
// working directory for a look by eye.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>

#include "client/app/state.hpp"
#include "client/ui/hud/hud_style.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/ui/hud/setup.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/time/time.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/ui_scale.hpp"
#include "shared/map.hpp"
#include "tests/gpu/box_region.hpp"
#include "tests/gpu/capture.hpp"
#include "tests/gpu/shot.hpp"
#include "tests/gpu/world_view.hpp"

namespace client {
namespace {

using gpu_test::Region;
using gpu_test::region_of;
using gpu_test::Rgb;
using gpu_test::Shot;
using gpu_test::to_rgb;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

// The tolerance is passed on in steps of the picture's 0 to 255 channels, after to_rgb has scaled
// the colour. The tests compare the count with a share of the region's area.
int near(const Shot& shot, Region r, glm::vec4 colour, int tolerance) {
  return shot.count_near(r.x0, r.y0, r.x1, r.y1, to_rgb(colour), tolerance);
}

int bright(const Shot& shot, Region r) {
  // r is a copy, so clamping it to the picture leaves the caller's region as it was.
  shot.clamp_region(r.x0, r.y0, r.x1, r.y1);
  int count = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      count += shot.at(x, y).luminance() >= 160 ? 1 : 0;
  return count;
}

// The panel colour is nearly opaque: what shows through it moves each channel by a few steps at most.
constexpr int PANEL_TOLERANCE = 45;
constexpr int SOLID_TOLERANCE = 12;
// to_rgb turns this into 191, 51, 51, because 0.75 * 255 = 191.25 is rounded to the nearest step.
constexpr glm::vec4 HEALTH_FILL{0.75f, 0.20f, 0.20f, 1.0f};
constexpr glm::vec4 GATHER_FILL{0.55f, 0.42f, 0.20f, 1.0f};
constexpr glm::vec4 CHAT_BAR_BACKGROUND{0.15f, 0.15f, 0.18f, 1.0f};

class HudShots : public ::testing::Test {
 protected:
  // Runs once for the suite. A failure here is only recorded in ready_ or captured_, and SetUp
  // then reports it for each test.
  static void SetUpTestSuite() {
    app_ = std::make_unique<engine::App>();
    gpu_test::build_world_view(*app_, WIDTH, HEIGHT, TOVRANE_ASSET_DIR);
    ready_ = gpu_test::run_until_ready(*app_, std::chrono::seconds(90));
    if (!ready_) return;
    gpu_test::place_game_camera(app_->world(), gpu_test::CAMPFIRE_VIEW_EYE, gpu_test::CAMPFIRE_VIEW_FOCUS);

    // Half of a four-second gather on a tree, held there by a clock that stands still.
    std::optional<shared::TileCoord> tree;
    // Takes the first tree in row order; testing tree in both loop conditions ends both loops at
    // once.
    for (int32_t y = 0; y < shared::MAP_HEIGHT && !tree; ++y)
      for (int32_t x = 0; x < shared::MAP_WIDTH && !tree; ++x)
        if (shared::prop_at(x, y) == shared::PropKind::Tree) tree = shared::TileCoord{x, y};
    // With a zero step, later updates add no time. The gather starts two seconds before now and
    // lasts 4.0, so its progress stays at 2 / 4 = 0.5 through the frames below and the one capture
    // draws.
    app_->use_manual_clock(std::chrono::nanoseconds{0});
    const auto now = app_->world().resource<engine::Time>()->elapsed;
    app_->world().resource_mut<GatherProgress>()->running =
        GatherProgress::Running{now - std::chrono::seconds(2), tree->x, tree->y, 4.0f};
    // These frames bring the new gather state into the tree and its layout before the picture is
    // taken. Waiting for the asset workers first keeps the result from depending on their speed.
    for (int frame = 0; frame < 3; ++frame) {
      app_->world().resource<engine::AssetServer>()->wait_for_workers();
      app_->update();
    }
    path_ = gpu_test::shot_file("hud_shots", "hud_gathering");
    captured_ = gpu_test::capture(*app_, path_);
  }
  // The app is held in a static, so it is destroyed here rather than during the program's static
  // destruction.
  static void TearDownTestSuite() { app_.reset(); }

  // A fatal failure here keeps the test body from running. The size must match because layout
  // boxes are used directly as pixel positions in the picture.
  void SetUp() override {
    ASSERT_TRUE(ready_) << "the island did not finish loading";
    ASSERT_TRUE(captured_) << "no screenshot";
    shot_.emplace(path_);
    ASSERT_TRUE(shot_->loaded());
    ASSERT_EQ(shot_->width(), WIDTH);
    ASSERT_EQ(shot_->height(), HEIGHT);
  }

  // Falls back to a default Entity when single() gives no result. Callers pass the result straight
  // to box or parent, so the marker has to be on exactly one node.
  template <class Marker>
  static engine::Entity one() {
    const auto found = app_->world().query<engine::Entity, engine::With<Marker>>().single();
    return found ? std::get<0>(*found) : engine::Entity{};
  }
  // The entity must have a LayoutBox, as the pointer is dereferenced unchecked. Hidden nodes are
  // looked up this way too and told apart by displayed.
  static const engine::LayoutBox& box(engine::Entity entity) {
    return *app_->world().get<engine::LayoutBox>(entity);
  }
  static engine::Entity parent(engine::Entity entity) {
    return app_->world().get<engine::Parent>(entity)->entity;
  }

  static inline std::unique_ptr<engine::App> app_;
  static inline bool ready_ = false;
  static inline bool captured_ = false;
  static inline std::filesystem::path path_;
  std::optional<Shot> shot_;
};

TEST_F(HudShots, ThePlayerPlateShowsItsPanelAndARedHealthBar) {
  const Region plate = region_of(box(parent(one<PlayerPlateText>())), 2);
  // The 4 is the inset of 2 taken off both sides: a plate 286 pixels wide at a whole position
  // gives a region 282 wide.
  EXPECT_NEAR(plate.x1 - plate.x0, std::floor(220.0f * PLATE_FACTOR * 1.3f) - 4, 2);
  // Only a third is asked for, since the text and the health bar cover part of the panel.
  EXPECT_GT(near(*shot_, plate, HUD_PANEL_BACKGROUND, PANEL_TOLERANCE), plate.area() / 3);
  const Region health = region_of(box(one<PlayerHpBar>()), 1);
  EXPECT_GT(health.area(), 0);
  EXPECT_GT(near(*shot_, health, HEALTH_FILL, SOLID_TOLERANCE), health.area() * 9 / 10);
}

TEST_F(HudShots, BothRoundButtonsShowTheirPictures) {
  int buttons = 0;
  for (auto [entity, button] : app_->world().query<engine::Entity, const CircleButton>()) {
    ++buttons;
    const Region frame = region_of(box(entity), 6);
    // The region is square but the button is round and its picture covers the middle, so a fifth
    // in the background colour is enough.
    EXPECT_GT(near(*shot_, frame, HUD_BUTTON_BACKGROUND, SOLID_TOLERANCE), frame.area() / 5)
        << int(button.which);
    const engine::Entity icon = app_->world().get<engine::Children>(entity)->entities.at(0);
    const Region picture = region_of(box(icon), 2);
    const int plain = near(*shot_, picture, HUD_BUTTON_BACKGROUND, SOLID_TOLERANCE);
    // The reverse check: without a picture nearly all of this region would be plain background, so
    // more than a quarter must differ.
    EXPECT_LT(plain, picture.area() * 3 / 4) << "button " << int(button.which) << " shows no picture";
  }
  // Without this count the test would pass with no buttons at all, as the loop would check
  // nothing.
  EXPECT_EQ(buttons, 2);
}

TEST_F(HudShots, TheGatherBarIsHalfFullWithItsLabel) {
  const engine::LayoutBox& frame = box(one<GatherBar>());
  const engine::LayoutBox& fill = box(one<GatherBarFill>());
  ASSERT_TRUE(frame.displayed);
  const float inner = frame.size.x - frame.border_left - frame.border_right;
  // The fill is measured against the width between the borders: a frame of 200 with borders of 2
  // leaves 196, so the fill should be 98.
  EXPECT_NEAR(fill.size.x, inner / 2.0f, 1.0f);
  // Left and right of the label: fill colour on the left, the panel on the right.
  const Region bar = region_of(frame, 4);
  // Each strip is an eighth of the bar. With a bar 200 wide, quarter is 50 and the strips take the
  // outer 25 pixels at each end, well away from the fill's edge in the middle.
  const int quarter = (bar.x1 - bar.x0) / 4;
  const Region left{bar.x0, bar.y0, bar.x0 + quarter / 2, bar.y1};
  const Region right{bar.x1 - quarter / 2, bar.y0, bar.x1, bar.y1};
  EXPECT_GT(near(*shot_, left, GATHER_FILL, SOLID_TOLERANCE), left.area() * 8 / 10);
  EXPECT_GT(near(*shot_, right, HUD_PANEL_BACKGROUND, PANEL_TOLERANCE), right.area() * 8 / 10);
  // The fill behind the label is about 140, 107, 51, too dark to reach the threshold of 160, so
  // the pixels counted are the letters.
  EXPECT_GT(bright(*shot_, region_of(box(one<GatherBarLabel>()), 0)), 20) << "the label's letters";
}

TEST_F(HudShots, HiddenPartsDrawNothing) {
  // Where the target plate and the chat bar would stand: the island, no panel.
  const float scale = app_->world().resource<engine::UiScale>()->scale;
  // Worked out from layout units times the UI scale: the target plate would begin 20 units plus
  // one plate width from the left edge.
  const int plate_left = static_cast<int>(std::ceil((20.0f + 220.0f * PLATE_FACTOR) * scale));
  const Region target{plate_left, static_cast<int>(12.0f * scale),
                      plate_left + static_cast<int>(220.0f * PLATE_FACTOR * scale),
                      static_cast<int>((12.0f + 54.0f * PLATE_FACTOR) * scale)};
  // Up to a fiftieth of the pixels may match by chance, since the island behind can hold similar
  // colours.
  EXPECT_LT(near(*shot_, target, HUD_PANEL_BACKGROUND, SOLID_TOLERANCE), target.area() / 50);
  // Measured up from the bottom edge: at scale 1 this spans x 12 to 432 and y 672 to 708.
  const Region chat_bar{static_cast<int>(12.0f * scale), HEIGHT - static_cast<int>(48.0f * scale),
                        static_cast<int>(432.0f * scale), HEIGHT - static_cast<int>(12.0f * scale)};
  EXPECT_LT(near(*shot_, chat_bar, CHAT_BAR_BACKGROUND, 6), chat_bar.area() / 50);
  // The layout flag also covers the parts whose pixels are not sampled above.
  for (const engine::Entity hidden :
       {one<TargetPlate>(), one<ChatBar>(), one<HeldItemVisual>(), one<TooltipRoot>(), one<BuffIconBread>(),
        one<BuffIconCampfire>(), one<ChatScrollTrack>()}) {
    EXPECT_FALSE(box(hidden).displayed);
  }
}

}  // namespace
}  // namespace client
