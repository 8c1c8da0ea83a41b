// House placement through the real window and renderer: the island beside the own character with no ghost,
// the green ghost on a free spot within reach with the hint line at the bottom left, the red ghost over
// the water, and the house standing where it was placed once a snapshot brings it. One app, one asset load;
// the pictures stay in placement_shots/ below the working directory for a look by eye.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "client/app/state.hpp"
#include "client/world/input_state.hpp"
#include "client/world/placement.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/input/events.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/layout_box.hpp"
#include "shared/houses.hpp"
#include "shared/map.hpp"
#include "tests/gpu/capture.hpp"
#include "tests/gpu/shot.hpp"
#include "tests/gpu/world_view.hpp"

namespace client {
namespace {

using namespace std::chrono_literals;
using gpu_test::Rgb;
using gpu_test::Shot;

constexpr uint32_t WIDTH = 640;
constexpr uint32_t HEIGHT = 360;
const std::string HERO_KEY = "shot:hero";
constexpr glm::vec2 HERO_AT{158.5f, 499.5f};
// A free spot for a House west of the spawn, its footprint from (154, 498); and the sea south of it.
constexpr glm::vec2 FREE_SPOT{155.0f, 499.5f};
constexpr shared::TileCoord FREE_TILE{154, 498};
constexpr glm::vec2 OVER_WATER{151.0f, 508.0f};
constexpr float ZOOM = 0.6f;

struct Mean {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};

// The mean colour of the square of side 2 `half` around `at`.
Mean mean_around(const Shot& shot, glm::vec2 at, int half) {
  Mean mean;
  int n = 0;
  for (int y = static_cast<int>(at.y) - half; y < static_cast<int>(at.y) + half; ++y)
    for (int x = static_cast<int>(at.x) - half; x < static_cast<int>(at.x) + half; ++x) {
      if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
      const Rgb p = shot.at(x, y);
      mean.r += static_cast<float>(p.r);
      mean.g += static_cast<float>(p.g);
      mean.b += static_cast<float>(p.b);
      ++n;
    }
  if (n > 0) {
    mean.r /= static_cast<float>(n);
    mean.g /= static_cast<float>(n);
    mean.b /= static_cast<float>(n);
  }
  return mean;
}

int bright_pixels(const Shot& shot, const engine::LayoutBox& box) {
  int count = 0;
  for (int y = static_cast<int>(box.position.y); y < static_cast<int>(box.position.y + box.size.y); ++y)
    for (int x = static_cast<int>(box.position.x); x < static_cast<int>(box.position.x + box.size.x); ++x) {
      if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
      count += shot.at(x, y).luminance() >= 200 ? 1 : 0;
    }
  return count;
}

// Pixels of the box that differ between the two pictures, in percent.
int box_changed_percent(const Shot& before, const Shot& after, const engine::LayoutBox& box) {
  int changed = 0, samples = 0;
  for (int y = static_cast<int>(box.position.y); y < static_cast<int>(box.position.y + box.size.y); ++y)
    for (int x = static_cast<int>(box.position.x); x < static_cast<int>(box.position.x + box.size.x); ++x) {
      if (x < 0 || y < 0 || x >= before.width() || y >= before.height()) continue;
      ++samples;
      changed += gpu_test::distance(before.at(x, y), after.at(x, y)) > 30 ? 1 : 0;
    }
  return samples ? changed * 100 / samples : 0;
}

int changed_percent(const Shot& before, const Shot& after, glm::vec2 at, int half) {
  int changed = 0, samples = 0;
  for (int y = static_cast<int>(at.y) - half; y < static_cast<int>(at.y) + half; y += 2)
    for (int x = static_cast<int>(at.x) - half; x < static_cast<int>(at.x) + half; x += 2) {
      if (x < 0 || y < 0 || x >= before.width() || y >= before.height()) continue;
      ++samples;
      changed += gpu_test::distance(before.at(x, y), after.at(x, y)) > 30 ? 1 : 0;
    }
  return samples ? changed * 100 / samples : 0;
}

struct Stage {
  engine::App app;
  bool ready = false;

  Stage() {
    gpu_test::build_world_view(app, WIDTH, HEIGHT, TOVRANE_ASSET_DIR);
    app.use_manual_clock(16ms);
    ready = gpu_test::run_until_ready(app, 90s);
    if (!ready) return;
    Session& session = *world().resource_mut<Session>();
    session.account_name = "shot";
    session.character_name = "hero";
    shared::CharacterSnapshot hero;
    hero.key = HERO_KEY;
    hero.class_name = "Warrior";
    hero.look.body = "m";
    hero.position = {HERO_AT.x, HERO_AT.y};
    snapshot.characters.emplace(hero.key, hero);
    show();
    ready = gpu_test::run_until_ready(app, 60s);
    // Behind the character and a little west, on the follow camera's heading.
    const glm::vec3 focus{156.5f, shared::ground_height(156.5f, 501.0f) + LOOK_AT_HEIGHT, 501.0f};
    gpu_test::place_game_camera(world(), focus + cam_offset() * ZOOM, focus);
    gpu_test::hide_hud(world());
    frames(3);
  }

  engine::World& world() { return app.world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      world().resource<engine::AssetServer>()->wait_for_workers();
      app.update();
    }
  }
  void show() {
    WorldState& state = *world().resource_mut<WorldState>();
    state.snapshot = snapshot;
    state.received = true;
  }

  std::optional<glm::vec2> on_screen(glm::vec3 point) {
    return gpu_test::on_game_screen(world(), {WIDTH, HEIGHT}, point);
  }
  // The pointer over the ground point at the placement plane's height; false when it is not in view.
  bool point_at(glm::vec2 ground) {
    const auto at = on_screen({ground.x, PLACEMENT_PLANE_HEIGHT, ground.y});
    if (!at || at->x < 0.0f || at->y < 0.0f || at->x >= WIDTH || at->y >= HEIGHT) return false;
    engine::Window& window = *world().resource_mut<engine::Window>();
    window.set_cursor_position(*at);
    return true;
  }
  void press_left() {
    auto& buttons = *world().resource_mut<engine::Messages<engine::MouseButtonEvent>>();
    buttons.emit({engine::MouseButton::Left, engine::ButtonState::Pressed});
    frames(1);
    world().resource_mut<engine::Messages<engine::MouseButtonEvent>>()->emit(
        {engine::MouseButton::Left, engine::ButtonState::Released});
    frames(1);
  }
  glm::vec2 ghost_on_screen(glm::vec2 centre) {
    return on_screen({centre.x, shared::ground_height(centre.x, centre.y) + GHOST_LIFT, centre.y})
        .value_or(glm::vec2{-1.0f});
  }

  Shot shoot(const std::string& name) {
    const auto path = gpu_test::shot_file("placement_shots", name);
    app.update();
    EXPECT_TRUE(gpu_test::capture(app, path)) << name;
    return Shot(path);
  }

  shared::WorldSnapshot snapshot;
};

TEST(PlacementShots, TheGhostShowsGreenThenRedAndTheHouseStandsAfterTheSnapshot) {
  Stage s;
  ASSERT_TRUE(s.ready) << "the island did not load";
  const Shot empty = s.shoot("no_ghost");

  PlacingDeed& deed = *s.world().resource_mut<PlacingDeed>();
  deed.kind = shared::HouseKind::House;
  deed.active = true;
  deed.skip_click = true;
  ASSERT_TRUE(s.point_at(FREE_SPOT)) << "the free spot is not in view";
  s.frames(3);
  const PlacingDeed& placing = *s.world().resource<PlacingDeed>();
  ASSERT_TRUE(placing.ghost && placing.hint);
  const auto ghost_material =
      s.world().get<engine::MaterialRef<engine::StandardMaterial>>(*placing.ghost)->handle;
  EXPECT_EQ(ghost_material, s.world().resource<WorldAssets>()->ghost_valid);
  const Shot green = s.shoot("ghost_valid");

  // Over the grass the ghost pulls the colour towards its green and away from red.
  const glm::vec2 free_at = s.ghost_on_screen(FREE_SPOT);
  const Mean grass = mean_around(empty, free_at, 6);
  const Mean tinted = mean_around(green, free_at, 6);
  std::fprintf(stderr, "free spot at (%.0f, %.0f): grass (%.0f, %.0f, %.0f), ghost (%.0f, %.0f, %.0f)\n",
               free_at.x, free_at.y, grass.r, grass.g, grass.b, tinted.r, tinted.g, tinted.b);
  EXPECT_GT(tinted.g - tinted.r, grass.g - grass.r + 10.0f) << "the ghost is not green";
  EXPECT_LT(tinted.r - tinted.b, grass.r - grass.b);

  // The hint's letters: white on the island at the bottom left.
  const engine::LayoutBox hint = *s.world().get<engine::LayoutBox>(*placing.hint);
  std::fprintf(stderr, "hint at (%.0f, %.0f) size (%.0f, %.0f)\n", hint.position.x, hint.position.y,
               hint.size.x, hint.size.y);
  EXPECT_NEAR(hint.position.x, 14.0f * 1.3f, 1.0f);
  EXPECT_NEAR(hint.position.y + hint.size.y, HEIGHT - 14.0f * 1.3f, 1.0f);
  EXPECT_GT(hint.size.x, 200.0f);
  EXPECT_GT(bright_pixels(green, hint), bright_pixels(empty, hint) + 100) << "no hint text";
  const int hint_changed = box_changed_percent(empty, green, hint);

  ASSERT_TRUE(s.point_at(OVER_WATER)) << "the water is not in view";
  s.frames(2);
  EXPECT_EQ(s.world().get<engine::MaterialRef<engine::StandardMaterial>>(*placing.ghost)->handle,
            s.world().resource<WorldAssets>()->ghost_invalid);
  const Shot red = s.shoot("ghost_invalid");
  const shared::HouseSize size = shared::house_size(shared::HouseKind::House, shared::HouseFacing::South);
  const PlacementSpot wet = placement_spot(OVER_WATER, size.w, size.h);
  const glm::vec2 water_at = s.ghost_on_screen(wet.centre);
  const Mean sea = mean_around(empty, water_at, 6);
  const Mean reddened = mean_around(red, water_at, 6);
  std::fprintf(stderr, "water spot at (%.0f, %.0f): sea (%.0f, %.0f, %.0f), ghost (%.0f, %.0f, %.0f)\n",
               water_at.x, water_at.y, sea.r, sea.g, sea.b, reddened.r, reddened.g, reddened.b);
  EXPECT_GT(reddened.r - reddened.b, sea.r - sea.b + 30.0f) << "the ghost is not red";
  EXPECT_GT(reddened.r - reddened.g, sea.r - sea.g + 20.0f);

  // Placed on the free spot; the server's answer is the snapshot with the house.
  ASSERT_TRUE(s.point_at(FREE_SPOT));
  s.frames(1);
  s.press_left();
  EXPECT_FALSE(s.world().resource<PlacingDeed>()->active);
  shared::HouseSnapshot house;
  house.tx = FREE_TILE.x;
  house.ty = FREE_TILE.y;
  house.owner = "shot";
  s.snapshot.houses.push_back(house);
  s.show();
  ASSERT_TRUE(gpu_test::run_until_ready(s.app, 60s)) << "the house did not load";
  gpu_test::hide_hud(s.world());
  const Shot built = s.shoot("house_placed");
  EXPECT_EQ(s.world().query<const HouseGhost>().count(), 0u);
  const int changed = changed_percent(empty, built, s.ghost_on_screen(FREE_SPOT), 10);
  std::fprintf(stderr, "house: %d%% of the spot changed\n", changed);
  EXPECT_GE(changed, 60) << "no house where it was placed";
  // Where the hint was, the picture is the island's again.
  const int hint_left = box_changed_percent(empty, built, hint);
  std::fprintf(stderr, "hint box changed: %d%% with the hint, %d%% after\n", hint_changed, hint_left);
  EXPECT_GE(hint_changed, 8);
  EXPECT_LE(hint_left, 2) << "the hint stayed";
}

}  // namespace
}  // namespace client
