// The chat, the pause menu and the password dialog over the island through the real window and renderer:
// thirty lines with the input open and the pointer over the box (the thumb in its track), then the same
// view plain, under the pause menu's veil and under the password dialog. One app; the pictures stay in
// hud_chat_shots/ below the working directory for a look by eye.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "client/app/state.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/ui/hud/pause.hpp"
#include "client/ui/screens/password.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/input/events.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/text.hpp"
#include "engine/window/window.hpp"
#include "tests/gpu/box_region.hpp"
#include "tests/gpu/capture.hpp"
#include "tests/gpu/shot.hpp"
#include "tests/gpu/world_view.hpp"

namespace client {
namespace {

using gpu_test::Region;
using gpu_test::region_of;
using gpu_test::Shot;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

double mean_luminance(const Shot& shot, Region r) {
  shot.clamp_region(r.x0, r.y0, r.x1, r.y1);
  double sum = 0.0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      sum += shot.at(x, y).luminance();
  return r.area() > 0 ? sum / r.area() : 0.0;
}

int bright(const Shot& shot, Region r, int threshold = 160) {
  shot.clamp_region(r.x0, r.y0, r.x1, r.y1);
  int count = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x)
      count += shot.at(x, y).luminance() >= threshold ? 1 : 0;
  return count;
}

// Open island to the right of the centre: no HUD node, no menu button and no dialog field covers it.
constexpr Region WORLD_PATCH{900, 160, 1200, 440};

class HudChatShots : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app_ = std::make_unique<engine::App>();
    gpu_test::build_world_view(*app_, WIDTH, HEIGHT, TOVRANE_ASSET_DIR);
    ready_ = gpu_test::run_until_ready(*app_, std::chrono::seconds(90));
    if (!ready_) return;
    gpu_test::place_game_camera(app_->world(), gpu_test::CAMPFIRE_VIEW_EYE, gpu_test::CAMPFIRE_VIEW_FOCUS);
    app_->use_manual_clock(std::chrono::nanoseconds{0});
    dir_ = std::filesystem::absolute("hud_chat_shots");
    std::filesystem::create_directories(dir_);

    engine::World& world = app_->world();
    auto& log = world.resource_mut<ChatLog>()->entries;
    for (int i = 1; i <= 30; ++i)
      log.push_back(
          shared::ChatEntry{i % 3 == 0 ? "[SERVER]" : "Ann", fmt::format("chat line number {}", i), i});
    world.resource_mut<HudFlags>()->chat_input = true;
    settle(3);
    // The pointer over the middle of the chat box, as the window would report it.
    const engine::LayoutBox& chat = box(one<ChatBox>());
    world.resource_mut<engine::Window>()->physical_cursor_position = chat.position + chat.size * 0.5f;
    settle(4);
    take("hud_chat.png", chat_shot_);
    track_ = box(one<ChatScrollTrack>());
    thumb_ = box(one<ChatScrollThumb>());
    log_ = box(one<ChatLogText>());

    // Escape closes the chat the way a key press would.
    world.resource_mut<engine::Messages<engine::KeyEvent>>()->emit(
        engine::key_press(engine::KeyCode::Escape, ""));
    world.resource_mut<engine::Window>()->physical_cursor_position.reset();
    settle(3);
    take("hud_world.png", world_shot_);
    world.resource_mut<HudFlags>()->pause = true;
    settle(3);
    take("hud_pause.png", pause_shot_);
    world.resource_mut<HudFlags>()->pause = false;
    world.resource_mut<HudFlags>()->pw_change = true;
    settle(3);
    for (const auto& [text, entity] : world.query<const engine::UiText, engine::Entity>()) {
      if (text.text == "Change Password") title_ = box(entity);
    }
    take("hud_password.png", password_shot_);
  }
  static void TearDownTestSuite() { app_.reset(); }

  static void settle(int frames) {
    for (int i = 0; i < frames; ++i) {
      app_->world().resource<engine::AssetServer>()->wait_for_workers();
      app_->update();
    }
  }
  static void take(const char* name, std::optional<Shot>& into) {
    const auto path = dir_ / name;
    if (!gpu_test::capture(*app_, path)) return;
    into.emplace(path);
    if (!into->loaded() || into->width() != WIDTH || into->height() != HEIGHT) into.reset();
  }
  template <class Marker>
  static engine::Entity one() {
    const auto found = app_->world().query<engine::Entity, engine::With<Marker>>().single();
    return found ? std::get<0>(*found) : engine::Entity{};
  }
  static const engine::LayoutBox& box(engine::Entity entity) {
    return *app_->world().get<engine::LayoutBox>(entity);
  }

  void SetUp() override { ASSERT_TRUE(ready_) << "the island did not finish loading"; }

  static inline std::unique_ptr<engine::App> app_;
  static inline bool ready_ = false;
  static inline std::filesystem::path dir_;
  static inline std::optional<Shot> chat_shot_, world_shot_, pause_shot_, password_shot_;
  static inline engine::LayoutBox track_, thumb_, log_, title_;
};

TEST_F(HudChatShots, ThirtyLinesWithTheInputOpenShowTheThumbInItsTrack) {
  ASSERT_TRUE(chat_shot_) << "no chat picture";
  ASSERT_TRUE(track_.displayed) << "the track shows while the pointer is over an open, overflowing log";
  EXPECT_NEAR(track_.size.y / track_.scale, 212.0f, 0.5f);
  EXPECT_GE(thumb_.position.y, track_.position.y - 0.5f);
  EXPECT_LE(thumb_.position.y + thumb_.size.y, track_.position.y + track_.size.y + 0.5f);
  EXPECT_GE(thumb_.size.y / thumb_.scale, 16.0f);
  EXPECT_LT(thumb_.size.y, track_.size.y);
  // Pinned to the newest line, the thumb sits at the bottom of its track.
  EXPECT_NEAR(thumb_.position.y + thumb_.size.y, track_.position.y + track_.size.y, 1.0f);
  // The thumb lightens what lies under it, more than the faint track above it does; with the input closed
  // neither is drawn.
  ASSERT_TRUE(world_shot_) << "no picture without the chat";
  EXPECT_FALSE(app_->world().resource<HudFlags>()->chat_input);
  const Region thumb = region_of(thumb_, 1);
  const Region track_top{thumb.x0, static_cast<int>(track_.position.y) + 2, thumb.x1,
                         static_cast<int>(track_.position.y) + 12};
  const double thumb_gain = mean_luminance(*chat_shot_, thumb) - mean_luminance(*world_shot_, thumb);
  const double track_gain = mean_luminance(*chat_shot_, track_top) - mean_luminance(*world_shot_, track_top);
  std::fprintf(stderr, "thumb lightens by %.1f, the track by %.1f\n", thumb_gain, track_gain);
  EXPECT_GT(thumb_gain, 15.0);
  EXPECT_GT(thumb_gain, track_gain + 10.0);
  // The lines' letters fill the log.
  EXPECT_GT(bright(*chat_shot_, region_of(log_, 4)), 1500);
}

TEST_F(HudChatShots, ThePauseVeilHalvesTheWorldBehindIt) {
  ASSERT_TRUE(world_shot_ && pause_shot_) << "no picture";
  const double plain = mean_luminance(*world_shot_, WORLD_PATCH);
  const double veiled = mean_luminance(*pause_shot_, WORLD_PATCH);
  std::fprintf(stderr, "world patch luminance %.1f, under the pause veil %.1f\n", plain, veiled);
  ASSERT_GT(plain, 40.0) << "the patch shows the lit island";
  EXPECT_NEAR(veiled / plain, 0.5, 0.06);
  // The five buttons' captions in the middle column.
  EXPECT_GT(bright(*pause_shot_, {WIDTH / 2 - 143, HEIGHT / 2 - 169, WIDTH / 2 + 143, HEIGHT / 2 + 169}, 200),
            500);
}

TEST_F(HudChatShots, ThePasswordDialogStandsOverTheGame) {
  ASSERT_TRUE(world_shot_ && password_shot_) << "no picture";
  const double ratio =
      mean_luminance(*password_shot_, WORLD_PATCH) / mean_luminance(*world_shot_, WORLD_PATCH);
  EXPECT_NEAR(ratio, 0.4, 0.06);
  ASSERT_GT(title_.size.x, 0.0f) << "no title laid out";
  EXPECT_GT(bright(*password_shot_, region_of(title_, 0), 200), 100) << "the title's letters";
}

}  // namespace
}  // namespace client
