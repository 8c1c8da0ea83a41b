// The animation state machine through the real window and renderer, on a manual clock: a warrior on open
// grass walking at two moments, standing idle, and 0.2 s into its attack. Each pose must differ from the
// others where the hero stands. The pictures stay in anim_shots/ below the working directory for a look by
// eye.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "client/world/anim_systems.hpp"
#include "client/world/assets.hpp"
#include "client/world/camera.hpp"
#include "client/world/entities.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/scene.hpp"
#include "shared/map.hpp"
#include "tests/gpu/capture.hpp"
#include "tests/gpu/shot.hpp"
#include "tests/gpu/world_view.hpp"

namespace client {
namespace {

using gpu_test::Shot;

constexpr uint32_t WIDTH = 320;
constexpr uint32_t HEIGHT = 240;
constexpr auto STEP = std::chrono::microseconds(15625);  // 1/64 s, exact in binary
constexpr float DT = 1.0f / 64.0f;
// The treeless grass north-west of the spawn, seen from the south at chest height.
constexpr float HERO_X = 139.5f;
constexpr float HERO_Z = 476.5f;
constexpr int CHANGED = 40;  // colour distance at which a pixel counts as changed

struct Box {
  int x0, y0, x1, y1;
};

// Pixels of the box that differ between two pictures of the same view.
int changed_pixels(const Shot& a, const Shot& b, Box box) {
  int changed = 0;
  for (int y = box.y0; y < box.y1; ++y)
    for (int x = box.x0; x < box.x1; ++x)
      changed += gpu_test::distance(a.at(x, y), b.at(x, y)) > CHANGED ? 1 : 0;
  return changed;
}

struct Stage {
  engine::App app;
  engine::Entity hero;  // null until spawned
  float ground = 0.0f;

  engine::World& world() { return app.world(); }
  float now() { return world().resource<engine::Time>()->elapsed_seconds; }
  const AnimCtl& ctl() { return *world().get<AnimCtl>(hero); }
  const engine::ActiveAnimation* playing() {
    const auto& active = world().get<engine::AnimationPlayer>(*ctl().player)->active();
    return active.size() == 1 ? &active.front() : nullptr;
  }
  void frames_until(float elapsed) {
    while (playing() && playing()->elapsed + DT < elapsed)
      app.update();
  }
  std::filesystem::path shot(const std::string& name) {
    const auto path = gpu_test::shot_file("anim_shots", name);
    // The pictures are about the hero's pose; the HUD would only cover it.
    gpu_test::hide_hud(world());
    EXPECT_TRUE(gpu_test::capture(app, path)) << name;
    const bool posed = !hero.is_null() && ctl().player;
    std::fprintf(stderr, "anim shot: %s (state %d, clip at %.3f s)\n", path.c_str(),
                 posed ? static_cast<int>(ctl().state) : -1, posed && playing() ? playing()->elapsed : -1.0f);
    return path;
  }
  // The hero's part of the picture, from the ground to above its head, with a margin.
  Box hero_box() {
    const auto camera =
        world()
            .query<const engine::Camera3d, const engine::WorldTransform, engine::With<GameCamera>>()
            .single();
    EXPECT_TRUE(camera);
    const auto [lens, transform] = *camera;
    Box box{static_cast<int>(WIDTH), static_cast<int>(HEIGHT), 0, 0};
    for (const float dx : {-1.0f, 1.0f})
      for (const float y : {0.0f, 2.2f}) {
        const auto at =
            engine::world_to_viewport(lens, transform, {WIDTH, HEIGHT}, {HERO_X + dx, ground + y, HERO_Z});
        EXPECT_TRUE(at);
        if (!at) continue;
        box.x0 = std::min(box.x0, static_cast<int>(at->x));
        box.x1 = std::max(box.x1, static_cast<int>(at->x));
        box.y0 = std::min(box.y0, static_cast<int>(at->y));
        box.y1 = std::max(box.y1, static_cast<int>(at->y));
      }
    box.x0 = std::clamp(box.x0, 0, static_cast<int>(WIDTH));
    box.x1 = std::clamp(box.x1, 0, static_cast<int>(WIDTH));
    box.y0 = std::clamp(box.y0, 0, static_cast<int>(HEIGHT));
    box.y1 = std::clamp(box.y1, 0, static_cast<int>(HEIGHT));
    return box;
  }
};

TEST(AnimShots, WalkingIdleAndAttackPosesDiffer) {
  Stage stage;
  gpu_test::build_world_view(stage.app, WIDTH, HEIGHT, TOVRANE_ASSET_DIR);
  stage.app.use_manual_clock(STEP);
  ASSERT_TRUE(gpu_test::run_until_ready(stage.app, std::chrono::seconds(120))) << "the island did not load";
  engine::World& world = stage.world();

  stage.ground = shared::ground_height(HERO_X, HERO_Z);
  const glm::vec3 feet{HERO_X, stage.ground, HERO_Z};
  const glm::vec3 eye = feet + glm::vec3{0.0f, 1.3f, 3.6f};
  const glm::vec3 focus = feet + glm::vec3{0.0f, 0.9f, 0.0f};
  gpu_test::place_game_camera(world, eye, focus);
  stage.app.update();
  const Shot grass(stage.shot("grass_only"));
  ASSERT_TRUE(grass.loaded());

  const HeroModel model = world.resource<WorldAssets>()->hero_for("Warrior", "m");
  stage.hero = world.spawn(GameEntity{}, AnimCtl{}, full_clip_set(model.clips), Moving{0.0f, true, false},
                           engine::Transform{feet}, engine::SceneInstance{model.scene});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (stage.ctl().state == AnimState::None && std::chrono::steady_clock::now() < deadline) {
    world.resource<engine::AssetServer>()->wait_for_workers();
    stage.app.update();
  }
  ASSERT_EQ(stage.ctl().state, AnimState::Walk) << "the hero never walked";
  gpu_test::place_game_camera(world, eye, focus);

  stage.frames_until(0.1f);
  const Shot walk_early(stage.shot("walk_early"));
  const float early = stage.playing()->elapsed;
  stage.frames_until(0.5f);
  const Shot walk_late(stage.shot("walk_late"));
  EXPECT_GT(stage.playing()->elapsed - early, 0.3f);

  world.get_mut<Moving>(stage.hero)->moving = false;
  stage.app.update();
  EXPECT_EQ(stage.ctl().state, AnimState::Idle);
  stage.frames_until(0.3f);
  const Shot idle(stage.shot("idle"));

  world.get_mut<AnimCtl>(stage.hero)->attack_pending = true;
  stage.app.update();
  EXPECT_EQ(stage.ctl().state, AnimState::Attack);
  stage.frames_until(0.2f);
  const Shot attack(stage.shot("attack_0.2s"));
  EXPECT_NEAR(stage.playing()->elapsed, 0.2f, DT);
  EXPECT_EQ(stage.ctl().state, AnimState::Attack);

  const Box box = stage.hero_box();
  ASSERT_GT(box.x1 - box.x0, 20);
  ASSERT_GT(box.y1 - box.y0, 40);
  const int area = (box.x1 - box.x0) * (box.y1 - box.y0);
  struct Pair {
    const char* what;
    const Shot& a;
    const Shot& b;
  };
  for (const Pair& pair :
       {Pair{"the hero on the grass", grass, idle}, Pair{"two walking moments", walk_early, walk_late},
        Pair{"walking and idle", walk_late, idle}, Pair{"idle and attacking", idle, attack},
        Pair{"walking and attacking", walk_early, attack}}) {
    ASSERT_TRUE(pair.a.loaded() && pair.b.loaded()) << pair.what;
    const int changed = changed_pixels(pair.a, pair.b, box);
    std::fprintf(stderr, "%s: %d of %d pixels differ\n", pair.what, changed, area);
    EXPECT_GT(changed, area / 50) << pair.what;
  }
}

}  // namespace
}  // namespace client
