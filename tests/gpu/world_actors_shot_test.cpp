// The world's actors through the real window and renderer: a scripted snapshot puts the player's own
// warrior, two NPCs, a goblin, a house and a lying corpse in a row on open grass, and each must show in
// its own part of the picture where, a frame before, there was only grass. The pictures stay in
// actor_shots/ below the working directory for a look by eye.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "client/app/state.hpp"
#include "client/world/camera.hpp"
#include "client/world/entities.hpp"
#include "engine/render/camera.hpp"
#include "engine/window/window.hpp"
#include "shared/map.hpp"
#include "tests/gpu/capture.hpp"
#include "tests/gpu/shot.hpp"
#include "tests/gpu/world_view.hpp"

namespace client {
namespace {

using gpu_test::Rgb;
using gpu_test::Shot;

constexpr uint32_t WIDTH = 960;
constexpr uint32_t HEIGHT = 540;
// A treeless stretch of grass north-west of the spawn, seen from the south, a little above.
constexpr float ROW_Z = 476.5f;
constexpr glm::vec3 EYE{149.0f, 10.0f, 490.0f};
constexpr glm::vec3 FOCUS{149.0f, 0.5f, ROW_Z};

struct Placed {
  const char* what;
  EntityId key;
  glm::vec3 probe;  // the middle of the model
  int half;         // half the side of the box checked around the probe, in pixels
};

shared::WorldSnapshot scripted() {
  shared::WorldSnapshot snapshot;
  shared::CharacterSnapshot hero;
  hero.key = "shot:hero";
  hero.class_name = "Warrior";
  hero.look.body = "m";
  hero.position = {139.5f, ROW_Z};
  hero.facing = 0.0f;
  snapshot.characters.emplace(hero.key, hero);
  for (const auto& [id, x] : {std::pair{"vendor_studded", 143.0f}, std::pair{"quessel", 146.5f}}) {
    shared::NpcSnapshot npc;
    npc.id = id;
    npc.position = {x, ROW_Z};
    snapshot.npcs.emplace(npc.id, npc);
  }
  shared::MobSnapshot goblin;
  goblin.id = 7;
  goblin.kind = shared::MobKind::Goblin;
  goblin.position = {150.0f, ROW_Z};
  snapshot.mobs.emplace(goblin.id, goblin);
  shared::HouseSnapshot house;
  house.tx = 153;
  house.ty = 475;  // 2 x 3 tiles: centre (154, 476.5)
  snapshot.houses.push_back(house);
  shared::CorpseSnapshot corpse;
  corpse.id = 4;
  corpse.kind = shared::MobKind::Orc;
  corpse.position = {158.5f, ROW_Z};
  snapshot.corpses.emplace(corpse.id, corpse);
  return snapshot;
}

glm::vec3 above(float x, float lift, float dz = 0.0f) {
  return {x, shared::ground_height(x, ROW_Z + dz) + lift, ROW_Z + dz};
}

std::optional<glm::vec2> on_screen(engine::World& world, glm::vec3 point) {
  return gpu_test::on_game_screen(world, {WIDTH, HEIGHT}, point);
}

std::filesystem::path shot(engine::App& app, const std::string& name) {
  const auto path = gpu_test::shot_file("actor_shots", name);
  gpu_test::hide_hud(app.world());
  app.update();
  gpu_test::capture(app, path);
  return path;
}

bool grass(Rgb p) {
  return p.g > p.r + 10 && p.g > p.b + 10;
}

TEST(ActorShot, EachActorShowsInItsOwnPlaceOnTheGrass) {
  engine::App app;
  gpu_test::build_world_view(app, WIDTH, HEIGHT, TOVRANE_ASSET_DIR);
  ASSERT_TRUE(gpu_test::run_until_ready(app, std::chrono::seconds(90))) << "the island did not load";
  Session& session = *app.world().resource_mut<Session>();
  session.account_name = "shot";
  session.character_name = "hero";

  gpu_test::place_game_camera(app.world(), EYE, FOCUS);
  app.update();
  const Shot before(shot(app, "grass_only"));
  ASSERT_TRUE(before.loaded());

  WorldState& state = *app.world().resource_mut<WorldState>();
  state.snapshot = scripted();
  state.received = true;
  ASSERT_TRUE(gpu_test::run_until_ready(app, std::chrono::seconds(60))) << "the actors' models did not load";
  EXPECT_EQ((app.world().query<const EntityId, const LocalPlayer>().count()), 1u);
  gpu_test::place_game_camera(app.world(), EYE, FOCUS);
  app.update();
  const Shot after(shot(app, "actors"));
  ASSERT_TRUE(after.loaded());

  const Placed actors[] = {
      {"own warrior", {EntityId::Player{"shot:hero"}}, above(139.5f, 1.0f), 10},
      {"vendor_studded", {EntityId::Npc{"vendor_studded"}}, above(143.0f, 1.0f), 10},
      {"quessel", {EntityId::Npc{"quessel"}}, above(146.5f, 1.0f), 10},
      {"goblin", {EntityId::Mob{7}}, above(150.0f, 0.45f), 6},
      {"house", {EntityId::House{153, 475}}, above(154.0f, 1.5f), 14},
      // Laid on its back, the body reaches from its feet on the spot away from the camera.
      {"lying corpse", {EntityId::Corpse{4}}, above(158.5f, 0.15f, -0.5f), 6},
  };
  float last_x = -1.0f;
  for (const Placed& actor : actors) {
    SCOPED_TRACE(actor.what);
    const auto at = on_screen(app.world(), actor.probe);
    ASSERT_TRUE(at);
    const int x = static_cast<int>(at->x);
    const int y = static_cast<int>(at->y);
    const int half = actor.half;
    ASSERT_GT(x - half, 0);
    ASSERT_LT(x + half, static_cast<int>(WIDTH));
    // Left to right in snapshot order, each well clear of the one before.
    EXPECT_GT(at->x, last_x + 60.0f);
    last_x = at->x;

    // The same view a frame apart: only the actors and their shadows can differ.
    int was_grass = 0, changed = 0, samples = 0;
    for (int py = y - half; py < y + half; py += 2)
      for (int px = x - half; px < x + half; px += 2) {
        ++samples;
        was_grass += grass(before.at(px, py)) ? 1 : 0;
        changed += gpu_test::distance(before.at(px, py), after.at(px, py)) > 24 ? 1 : 0;
      }
    EXPECT_GE(was_grass * 100, samples * 80) << "not grass there before the snapshot";
    EXPECT_GE(changed * 100, samples * 40) << changed << " of " << samples << " samples changed";
    std::fprintf(stderr, "%s at (%d, %d): %d of %d samples changed\n", actor.what, x, y, changed, samples);
  }
}

}  // namespace
}  // namespace client
