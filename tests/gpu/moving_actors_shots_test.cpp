// Actors in motion through the real window and renderer, on a manual clock so that every picture shows a
// chosen moment: a skeleton's corpse halfway through its fall and lying on its back, the follow camera with
// the own character in the middle of the picture, and the character view orbiting beside a house, lifted
// clear of its roof. The pictures stay in moving_shots/ below the working directory for a look by eye.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "client/app/state.hpp"
#include "client/world/camera.hpp"
#include "client/world/camera_offset.hpp"
#include "client/world/corpse_settle.hpp"
#include "client/world/entities.hpp"
#include "client/world/sync_entities.hpp"
#include "engine/render/camera.hpp"
#include "engine/time/clock.hpp"
#include "engine/transform/visibility.hpp"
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
constexpr auto FRAME = 16ms;
const std::string HERO_KEY = "shot:hero";

// Open grass north-west of the spawn, clear of trees.
constexpr glm::vec2 CORPSE_AT{150.0f, 476.5f};
constexpr uint32_t CORPSE_ID = 4;  // lies along -z: its yaw is a quarter turn per id, and 4 is a whole turn
constexpr glm::vec2 FOLLOW_AT{146.0f, 477.0f};
// Beside the small house's west wall: the house covers tiles 153 and 154 east to west, 475 to 477.
constexpr int32_t HOUSE_TX = 153;
constexpr int32_t HOUSE_TY = 475;
constexpr glm::vec2 BESIDE_HOUSE{152.2f, 476.5f};
constexpr float HOUSE_ROOF_TOP = 1.7f + 0.9f;  // walls and the gable's rise of the small house model

glm::vec3 ground(glm::vec2 at, float lift = 0.0f) {
  return {at.x, shared::ground_height(at.x, at.y) + lift, at.y};
}

struct Stage {
  engine::App app;
  engine::ManualClock* clock = nullptr;
  bool ready = false;

  Stage() {
    gpu_test::build_world_view(app, WIDTH, HEIGHT, TOVRANE_ASSET_DIR);
    clock = &app.use_manual_clock(FRAME);
    ready = gpu_test::run_until_ready(app, 90s);
    Session& session = *app.world().resource_mut<Session>();
    session.account_name = "shot";
    session.character_name = "hero";
  }

  engine::World& world() { return app.world(); }

  void show(shared::WorldSnapshot snapshot) {
    WorldState& state = *world().resource_mut<WorldState>();
    state.snapshot = std::move(snapshot);
    state.received = true;
  }

  std::optional<engine::Entity> entity_of(const EntityId& key) {
    for (auto [entity, id] : world().query<engine::Entity, const EntityId>())
      if (id == key) return entity;
    return std::nullopt;
  }

  std::optional<glm::vec2> on_screen(glm::vec3 point) {
    return gpu_test::on_game_screen(world(), {WIDTH, HEIGHT}, point);
  }

  glm::vec3 camera_at() {
    const auto [transform] = *world().query<const engine::Transform, engine::With<GameCamera>>().single();
    return transform.translation;
  }

  // Drops every stand-in own character that the camera placement left behind.
  void drop_stand_ins() {
    std::vector<engine::Entity> stand_ins;
    for (auto [entity, id] :
         world().query<engine::Entity, engine::Optional<const EntityId>, engine::With<LocalPlayer>>())
      if (!id) stand_ins.push_back(entity);
    for (const engine::Entity entity : stand_ins)
      world().despawn(entity);
  }

  Shot shoot(const std::string& name) {
    const auto path = gpu_test::shot_file("moving_shots", name);
    // These pictures are about the world; the HUD would only cover it.
    gpu_test::hide_hud(world());
    app.update();
    EXPECT_TRUE(gpu_test::capture(app, path)) << name;
    return Shot(path);
  }
};

Stage& stage() {
  static Stage loaded;
  return loaded;
}

struct Region {
  int changed = 0;  // samples that differ from the reference picture
  int samples = 0;
  int percent() const { return samples ? changed * 100 / samples : 0; }
};

// Samples every other pixel of the square of side 2 `half` around `at`.
Region compare(const Shot& before, const Shot& after, glm::vec2 at, int half) {
  Region region;
  const int x = static_cast<int>(at.x);
  const int y = static_cast<int>(at.y);
  for (int py = std::max(0, y - half); py < std::min(before.height(), y + half); py += 2)
    for (int px = std::max(0, x - half); px < std::min(before.width(), x + half); px += 2) {
      ++region.samples;
      region.changed += gpu_test::distance(before.at(px, py), after.at(px, py)) > 30 ? 1 : 0;
    }
  return region;
}

// The angle between a model's up axis and the world's.
float tilt_of(const glm::quat& rotation) {
  return std::acos(std::clamp((rotation * glm::vec3{0.0f, 1.0f, 0.0f}).y, -1.0f, 1.0f));
}

TEST(MovingActorShots, ACorpseTipsOverOntoItsBack) {
  Stage& s = stage();
  ASSERT_TRUE(s.ready) << "the island did not load";
  const glm::vec3 spot = ground(CORPSE_AT);
  // From the east, level with the body, so that the fall shows as a turn within the picture.
  gpu_test::place_game_camera(s.world(), spot + glm::vec3{4.5f, 1.6f, -0.7f},
                              spot + glm::vec3{0.0f, 0.5f, -0.7f});
  s.app.update();
  const Shot grass = s.shoot("corpse_grass_only");

  shared::WorldSnapshot snapshot;
  shared::MobSnapshot skeleton;
  skeleton.id = CORPSE_ID;
  skeleton.kind = shared::MobKind::Skeleton;
  skeleton.position = {CORPSE_AT.x, CORPSE_AT.y};
  snapshot.mobs.emplace(skeleton.id, skeleton);
  s.show(snapshot);
  ASSERT_TRUE(gpu_test::run_until_ready(s.app, 60s)) << "the skeleton did not load";

  // The mob dies where it stands; the clock holds still until its corpse has come in.
  s.clock->set_step(0ns);
  snapshot.mobs.clear();
  shared::CorpseSnapshot corpse;
  corpse.id = CORPSE_ID;
  corpse.kind = shared::MobKind::Skeleton;
  corpse.position = skeleton.position;
  snapshot.corpses.emplace(corpse.id, corpse);
  s.show(snapshot);
  ASSERT_TRUE(gpu_test::run_until_ready(s.app, 60s)) << "the corpse did not load";
  const auto body = s.entity_of(EntityId{EntityId::Corpse{CORPSE_ID}});
  ASSERT_TRUE(body);
  ASSERT_NE(s.world().get<CorpseTumble>(*body), nullptr) << "a mob that died here falls over";

  // Half the tilt: eased out, the fall is halfway down after 0.206 of its time.
  const float half_down = 1.0f - std::cbrt(0.5f);
  s.clock->set_next_delta(std::chrono::duration_cast<std::chrono::nanoseconds>(
      std::chrono::duration<float>(half_down * CORPSE_FALL_SECS)));
  s.app.update();
  s.app.update();  // the ground hold follows the tipped body a frame later
  const float half_tilt = tilt_of(s.world().get<engine::Transform>(*body)->rotation);
  EXPECT_NEAR(half_tilt, std::numbers::pi_v<float> / 4.0f, 0.01f);
  const Shot falling = s.shoot("corpse_falling");

  s.clock->set_next_delta(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<float>(CORPSE_FALL_SECS)));
  s.app.update();
  s.app.update();
  EXPECT_EQ(s.world().get<CorpseTumble>(*body), nullptr) << "the fall is over";
  const glm::quat lying = lying_rotation(0.0f);
  const glm::quat lies = s.world().get<engine::Transform>(*body)->rotation;
  EXPECT_LT(glm::length(glm::vec4(lies.x - lying.x, lies.y - lying.y, lies.z - lying.z, lies.w - lying.w)),
            1e-5f)
      << "it lies as a corpse that was already down would";
  const Shot down = s.shoot("corpse_lying");
  s.clock->set_step(FRAME);

  // Where the body is at each moment: upright it would reach up to the head, half down it leans over its
  // feet, and lying it stretches along the ground away from them.
  const auto head = s.on_screen(spot + glm::vec3{0.0f, 1.15f, 0.0f});
  const auto leaning = s.on_screen(spot + glm::vec3{0.0f, 0.45f, -0.45f});
  const auto flat = s.on_screen(spot + glm::vec3{0.0f, 0.1f, -0.9f});
  ASSERT_TRUE(head && leaning && flat);
  const Region head_falling = compare(grass, falling, *head, 6);
  const Region lean_falling = compare(grass, falling, *leaning, 6);
  const Region head_down = compare(grass, down, *head, 6);
  const Region lean_down = compare(grass, down, *leaning, 6);
  const Region flat_down = compare(grass, down, *flat, 6);
  std::fprintf(stderr, "falling: head %d%%, leaning %d%%; lying: head %d%%, leaning %d%%, flat %d%%\n",
               head_falling.percent(), lean_falling.percent(), head_down.percent(), lean_down.percent(),
               flat_down.percent());
  EXPECT_GE(lean_falling.percent(), 40) << "half down, the body leans over its feet";
  EXPECT_LE(head_falling.percent(), 20) << "half down, nothing stands upright";
  EXPECT_GE(flat_down.percent(), 40) << "lying, the body stretches along the ground";
  EXPECT_LE(head_down.percent(), 10);
}

TEST(MovingActorShots, TheFollowCameraKeepsTheOwnCharacterInTheMiddle) {
  Stage& s = stage();
  ASSERT_TRUE(s.ready) << "the island did not load";
  s.show({});
  s.world().resource_mut<CameraZoom>()->value = 1.0f;
  s.world().resource_mut<CharView>()->active = false;
  // The same view with nobody there: a bare stand-in for the character that the camera follows.
  s.drop_stand_ins();
  const engine::Entity stand_in =
      s.world().spawn(GameEntity{}, LocalPlayer{}, engine::Transform{ground(FOLLOW_AT)});
  s.app.update();
  const Shot empty = s.shoot("follow_nobody");
  s.world().despawn(stand_in);

  shared::WorldSnapshot snapshot;
  shared::CharacterSnapshot hero;
  hero.key = HERO_KEY;
  hero.class_name = "Warrior";
  hero.look.body = "m";
  hero.position = {FOLLOW_AT.x, FOLLOW_AT.y};
  snapshot.characters.emplace(hero.key, hero);
  s.show(snapshot);
  ASSERT_TRUE(gpu_test::run_until_ready(s.app, 60s)) << "the hero did not load";
  ASSERT_EQ((s.world().query<const EntityId, const LocalPlayer>().count()), 1u);
  const Shot follow = s.shoot("follow_hero");

  const auto me = s.entity_of(EntityId{EntityId::Player{HERO_KEY}});
  ASSERT_TRUE(me);
  const glm::vec3 at = s.world().get<engine::Transform>(*me)->translation;
  EXPECT_LT(glm::distance(s.camera_at(), at + cam_offset()), 1e-4f);
  const auto aim = s.on_screen(at + glm::vec3{0.0f, LOOK_AT_HEIGHT, 0.0f});
  ASSERT_TRUE(aim);
  EXPECT_NEAR(aim->x, WIDTH / 2.0f, 1.0f);
  EXPECT_NEAR(aim->y, HEIGHT / 2.0f, 1.0f);

  const glm::vec2 middle{WIDTH / 2.0f, HEIGHT / 2.0f};
  const Region centre = compare(empty, follow, middle, 6);
  // Well away from the character and its shadow, the two pictures agree.
  const Region corner = compare(empty, follow, {WIDTH / 6.0f, HEIGHT / 6.0f}, 20);
  std::fprintf(stderr, "follow: centre %d%%, corner %d%% changed\n", centre.percent(), corner.percent());
  EXPECT_GE(centre.percent(), 60) << "the character stands in the middle of the picture";
  EXPECT_LE(corner.percent(), 5);
}

TEST(MovingActorShots, TheCharacterViewBesideAHouseStaysAboveItsRoof) {
  Stage& s = stage();
  ASSERT_TRUE(s.ready) << "the island did not load";
  s.drop_stand_ins();
  shared::WorldSnapshot snapshot;
  shared::CharacterSnapshot hero;
  hero.key = HERO_KEY;
  hero.class_name = "Warrior";
  hero.look.body = "m";
  hero.position = {BESIDE_HOUSE.x, BESIDE_HOUSE.y};
  snapshot.characters.emplace(hero.key, hero);
  shared::HouseSnapshot house;
  house.tx = HOUSE_TX;
  house.ty = HOUSE_TY;
  snapshot.houses.push_back(house);
  s.show(snapshot);
  ASSERT_TRUE(gpu_test::run_until_ready(s.app, 60s)) << "the house did not load";

  // Low and close, on the house's side: left alone the orbit would sit inside the walls.
  CharView& view = *s.world().resource_mut<CharView>();
  view.active = true;
  view.yaw = std::numbers::pi_v<float> / 2.0f;
  view.pitch = 0.2f;
  view.dist = 3.5f;
  s.app.update();
  const Shot seen = s.shoot("charview_house");

  const auto me = s.entity_of(EntityId{EntityId::Player{HERO_KEY}});
  ASSERT_TRUE(me);
  const glm::vec3 at = s.world().get<engine::Transform>(*me)->translation;
  const glm::vec3 eye = s.camera_at();
  const float floor = shared::ground_height(eye.x, eye.z);
  EXPECT_GE(eye.y, floor + ORBIT_HOUSE_CLEARANCE - 1e-4f);
  EXPECT_GT(eye.y, shared::ground_height(HOUSE_TX + 1.0f, HOUSE_TY + 1.5f) + HOUSE_ROOF_TOP);
  EXPECT_GT(eye.y, at.y + std::sin(0.2f) * 3.5f + 1.0f) << "lifted above where the orbit alone puts it";

  // The same pose with the character hidden: what the middle shows is the character, not the roof.
  s.world().insert(*me, engine::Visibility::Hidden);
  const Shot hidden = s.shoot("charview_house_hidden");
  s.world().insert(*me, engine::Visibility::Inherited);
  const Region centre = compare(hidden, seen, {WIDTH / 2.0f, HEIGHT / 2.0f}, 6);
  const auto ridge =
      s.on_screen({HOUSE_TX + 1.0f, shared::ground_height(HOUSE_TX + 1.0f, HOUSE_TY + 1.5f) + HOUSE_ROOF_TOP,
                   HOUSE_TY + 1.5f});
  ASSERT_TRUE(ridge);
  int roof = 0, samples = 0;
  for (int y = static_cast<int>(ridge->y) + 4; y < static_cast<int>(ridge->y) + 24; y += 2)
    for (int x = static_cast<int>(ridge->x) - 10; x < static_cast<int>(ridge->x) + 10; x += 2) {
      ++samples;
      const Rgb p = seen.at(std::clamp(x, 0, seen.width() - 1), std::clamp(y, 0, seen.height() - 1));
      roof += p.r > p.g + 30 && p.r > p.b + 30 ? 1 : 0;
    }
  std::fprintf(stderr,
               "charview: eye (%.2f, %.2f, %.2f) over ground %.2f; centre %d%% changed; roof %d of %d\n",
               eye.x, eye.y, eye.z, floor, centre.percent(), roof, samples);
  EXPECT_GE(centre.percent(), 60) << "the character shows in the middle, unhidden by the roof";
  EXPECT_GE(roof * 100, samples * 50) << "the red roof lies below the camera, in the picture";
  s.world().resource_mut<CharView>()->active = false;
}

}  // namespace
}  // namespace client
