// Dressed figures of a scripted snapshot through the real window and renderer, on a manual clock: the
// weapon vendor walking past at two moments with its ranger outfit, hair, brows and beard bound to its
// body, and the plate vendor (dark skin and hair) beside an NPC of an id no table names (white tints). The
// outfit's colour must move with the figure, and the plate vendor's skin must come out the darker. The
// pictures stay in wear_shots/ below the working directory for a look by eye.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "client/world/camera.hpp"
#include "client/world/entities.hpp"
#include "client/world/weapon.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/camera.hpp"
#include "shared/map.hpp"
#include "tests/gpu/capture.hpp"
#include "tests/gpu/shot.hpp"
#include "tests/gpu/world_view.hpp"

namespace client {
namespace {

using gpu_test::Rgb;
using gpu_test::Shot;

constexpr uint32_t WIDTH = 480;
constexpr uint32_t HEIGHT = 320;
constexpr auto STEP = std::chrono::microseconds(15625);  // 1/64 s, exact in binary
// The treeless grass north-west of the spawn, seen from the south at chest height.
constexpr float WALK_Z = 476.5f;
constexpr float WALK_FROM_X = 138.0f;
constexpr float WALK_SPEED = 1.5f;  // units a second the scripted snapshot moves the vendor
constexpr int CHANGED = 40;         // colour distance at which a pixel counts as part of a figure

glm::vec3 ground(float x, float z, float lift = 0.0f) {
  return {x, shared::ground_height(x, z) + lift, z};
}

struct Box {
  int x0, y0, x1, y1;
};

// The pixels of the box that differ from the empty view, with the mean colour and x of those that pass
// `keep`.
struct Found {
  int count = 0;
  float mean_x = 0.0f;
  float mean_luminance = 0.0f;
};

template <class Keep>
Found figure_pixels(const Shot& empty, const Shot& shot, Box box, Keep keep) {
  Found found;
  double x_sum = 0.0;
  double luminance_sum = 0.0;
  for (int y = std::max(0, box.y0); y < std::min(shot.height(), box.y1); ++y)
    for (int x = std::max(0, box.x0); x < std::min(shot.width(), box.x1); ++x) {
      const Rgb c = shot.at(x, y);
      if (gpu_test::distance(c, empty.at(x, y)) <= CHANGED || !keep(c)) continue;
      ++found.count;
      x_sum += x;
      luminance_sum += c.luminance();
    }
  if (found.count > 0) {
    found.mean_x = static_cast<float>(x_sum / found.count);
    found.mean_luminance = static_cast<float>(luminance_sum / found.count);
  }
  return found;
}

// The ranger top's green, well apart from its brown sleeves, trousers and the skin.
bool ranger_green(Rgb c) {
  return c.g > c.r + 12 && c.g > c.b + 12;
}
// Skin and hair tones: warm, red above blue, not the green top.
bool warm(Rgb c) {
  return c.r > c.b + 10 && c.r >= c.g;
}

struct Stage {
  engine::App app;
  shared::WorldSnapshot snapshot;

  engine::World& world() { return app.world(); }

  void show() {
    WorldState& state = *world().resource_mut<WorldState>();
    state.snapshot = snapshot;
    state.received = true;
  }

  std::optional<engine::Entity> npc(const char* id) {
    for (auto [e, key] : world().query<engine::Entity, const EntityId>())
      if (key == EntityId{EntityId::Npc{id}}) return e;
    return std::nullopt;
  }

  // Every skinned part of the figure bound and tinted, none waiting.
  bool dressed(const char* id, std::size_t parts) {
    const auto e = npc(id);
    if (!e || !world().has<LookTintApplied>(*e) || !world().has<LookCosmeticsApplied>(*e)) return false;
    std::size_t bound = 0;
    const auto* children = world().get<engine::Children>(*e);
    if (!children) return false;
    for (const engine::Entity child : children->entities) {
      if (world().has<SkinnedPart>(child)) return false;
      bound += world().has<LookPartTintApplied>(child) ? 1 : 0;
    }
    return bound == parts;
  }

  bool run_until(const auto& done, std::chrono::seconds budget) {
    const auto deadline = std::chrono::steady_clock::now() + budget;
    while (std::chrono::steady_clock::now() < deadline) {
      world().resource<engine::AssetServer>()->wait_for_workers();
      app.update();
      if (done()) return true;
    }
    return false;
  }

  std::optional<glm::vec2> on_screen(glm::vec3 point) {
    return gpu_test::on_game_screen(world(), {WIDTH, HEIGHT}, point);
  }

  // The part of the picture around a figure standing at `feet`: a metre each side, from the ground to
  // above its head.
  Box around(glm::vec3 feet) {
    const auto low = on_screen(feet + glm::vec3{-0.8f, 0.0f, 0.0f});
    const auto high = on_screen(feet + glm::vec3{0.8f, 2.1f, 0.0f});
    EXPECT_TRUE(low && high);
    if (!low || !high) return {0, 0, 0, 0};
    return {static_cast<int>(std::min(low->x, high->x)), static_cast<int>(std::min(low->y, high->y)),
            static_cast<int>(std::max(low->x, high->x)), static_cast<int>(std::max(low->y, high->y))};
  }

  Shot shoot(const std::string& name) {
    const auto path = gpu_test::shot_file("wear_shots", name);
    gpu_test::hide_hud(world());
    app.update();
    EXPECT_TRUE(gpu_test::capture(app, path)) << name;
    return Shot(path);
  }
};

TEST(WearShots, TheVendorsOutfitWalksWithItAndTheLooksTintTheirSkins) {
  Stage stage;
  gpu_test::build_world_view(stage.app, WIDTH, HEIGHT, TOVRANE_ASSET_DIR);
  stage.app.use_manual_clock(STEP);
  ASSERT_TRUE(gpu_test::run_until_ready(stage.app, std::chrono::seconds(120))) << "the island did not load";
  engine::World& world = stage.world();

  const glm::vec3 middle = ground(WALK_FROM_X + 1.0f, WALK_Z);
  const glm::vec3 eye = middle + glm::vec3{0.0f, 1.4f, 4.6f};
  const glm::vec3 focus = middle + glm::vec3{0.0f, 0.9f, 0.0f};
  gpu_test::place_game_camera(world, eye, focus);
  stage.app.update();
  const Shot grass = stage.shoot("grass_only");
  ASSERT_TRUE(grass.loaded());

  // The weapon vendor, walking east along the picture.
  shared::NpcSnapshot vendor;
  vendor.id = "vendor_weapons";
  vendor.position = {WALK_FROM_X, WALK_Z};
  vendor.facing = 1.5707964f;
  stage.snapshot.npcs.emplace(vendor.id, vendor);
  stage.snapshot.move_walk_speed = 2.0f * WALK_SPEED;
  stage.snapshot.move_run_speed = 2.0f * WALK_SPEED;
  stage.show();
  // Six outfit parts, hair, brows and beard.
  ASSERT_TRUE(stage.run_until([&] { return stage.dressed("vendor_weapons", 9); }, std::chrono::seconds(90)))
      << "the vendor was not dressed";
  const engine::Entity walker = *stage.npc("vendor_weapons");
  gpu_test::place_game_camera(world, eye, focus);

  const auto walk_for = [&](float seconds) {
    for (float t = 0.0f; t < seconds; t += 1.0f / 64.0f) {
      auto& moved = stage.snapshot.npcs.begin()->second;
      moved.position.x += WALK_SPEED / 64.0f;
      stage.show();
      stage.app.update();
    }
  };
  walk_for(0.3f);
  const glm::vec3 early_at = world.get<engine::Transform>(walker)->translation;
  const Shot early = stage.shoot("vendor_walking_early");
  walk_for(0.9f);
  const glm::vec3 late_at = world.get<engine::Transform>(walker)->translation;
  const Shot late = stage.shoot("vendor_walking_late");
  ASSERT_TRUE(early.loaded() && late.loaded());
  EXPECT_TRUE(world.get<Moving>(walker)->moving) << "the vendor should be walking";

  // The green top sits on the figure in both pictures and follows it.
  const Found early_top = figure_pixels(grass, early, stage.around(early_at), ranger_green);
  const Found late_top = figure_pixels(grass, late, stage.around(late_at), ranger_green);
  const auto early_screen = stage.on_screen(early_at + glm::vec3{0, 1.2f, 0});
  const auto late_screen = stage.on_screen(late_at + glm::vec3{0, 1.2f, 0});
  ASSERT_TRUE(early_screen && late_screen);
  std::fprintf(stderr, "ranger top: %d pixels at x %.1f (figure %.1f), then %d at x %.1f (figure %.1f)\n",
               early_top.count, early_top.mean_x, early_screen->x, late_top.count, late_top.mean_x,
               late_screen->x);
  EXPECT_GT(early_top.count, 150) << "no outfit on the early figure";
  EXPECT_GT(late_top.count, 150) << "no outfit on the late figure";
  // Seen from the side, the top and the quiver lie a little behind the figure's middle.
  EXPECT_NEAR(early_top.mean_x, early_screen->x, 20.0f);
  EXPECT_NEAR(late_top.mean_x, late_screen->x, 20.0f);
  EXPECT_GT(late_top.mean_x - early_top.mean_x, 20.0f) << "the outfit stayed behind";

  // The plate vendor beside a stranger, both facing the camera.
  stage.snapshot.npcs.clear();
  stage.show();
  stage.app.update();
  const float left_x = WALK_FROM_X + 0.4f;
  const float right_x = WALK_FROM_X + 1.6f;
  for (const auto& [id, x] : {std::pair{"vendor_plate", left_x}, std::pair{"no_such_npc", right_x}}) {
    shared::NpcSnapshot npc;
    npc.id = id;
    npc.position = {x, WALK_Z};
    stage.snapshot.npcs.emplace(npc.id, npc);
  }
  stage.show();
  ASSERT_TRUE(
      stage.run_until([&] { return stage.dressed("vendor_plate", 9) && stage.dressed("no_such_npc", 6); },
                      std::chrono::seconds(90)))
      << "the pair was not dressed";
  gpu_test::place_game_camera(world, eye, focus);
  for (int i = 0; i < 30; ++i)
    stage.app.update();
  const Shot pair = stage.shoot("plate_vendor_and_stranger");
  ASSERT_TRUE(pair.loaded());
  // The faces: a box around each head.
  const auto face_box = [&](float x) {
    const auto a = stage.on_screen(ground(x, WALK_Z, 1.75f) + glm::vec3{-0.14f, 0, 0.1f});
    const auto b = stage.on_screen(ground(x, WALK_Z, 1.45f) + glm::vec3{0.14f, 0, 0.1f});
    EXPECT_TRUE(a && b);
    return Box{static_cast<int>(a->x), static_cast<int>(a->y), static_cast<int>(b->x),
               static_cast<int>(b->y)};
  };
  const Found plate = figure_pixels(grass, pair, face_box(left_x), warm);
  const Found stranger = figure_pixels(grass, pair, face_box(right_x), warm);
  std::fprintf(stderr, "faces: plate vendor %d pixels, luminance %.1f; stranger %d pixels, luminance %.1f\n",
               plate.count, plate.mean_luminance, stranger.count, stranger.mean_luminance);
  EXPECT_GT(plate.count, 20);
  EXPECT_GT(stranger.count, 20);
  EXPECT_LT(plate.mean_luminance + 10.0f, stranger.mean_luminance)
      << "the plate vendor's skin is not the darker";
}

}  // namespace
}  // namespace client
