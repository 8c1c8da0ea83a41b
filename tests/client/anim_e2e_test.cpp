// The headless client against the test server's living world: the own warrior walks up to a skeleton and
// fights it on auto-attack, and every swing the server reports, the warrior's and the skeleton's, shows as
// the swinger's attack clip for its whole length.

#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/world/anim_systems.hpp"
#include "enter_world.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

#ifdef TOVRANE_TESTSERVER_BINARY

namespace cm = shared::client_message;

constexpr uint32_t SKELETON = 1;
constexpr float CLOSE_ENOUGH = 1.5f;  // well inside the server's melee reach

struct Swinger {
  int attacks = 0;  // Attack messages naming it
  int starts = 0;   // times its controller entered the attack anew
  float until = 0.0f;
};

std::optional<engine::Entity> actor_with(engine::World& world, const EntityId& key) {
  for (auto [entity, id] : world.query<engine::Entity, const EntityId, engine::With<AnimCtl>>())
    if (id == key) return entity;
  return std::nullopt;
}

TEST(AnimEndToEnd, EverySwingPlaysTheSwingersAttackForItsWholeLength) {
  TestServerProcess server;
  ASSERT_TRUE(server.listening()) << "the test server did not start";
  HeadlessClient client(generated_assets_config());
  ASSERT_EQ(enter_world(client, server.address, "swinger", "Hitter"), "");
  engine::World& world = client.app.world();
  const WorldState& state = client.get<WorldState>();
  NetClient& net = client.get<NetClient>();
  const std::string me_key = client.get<Session>().char_key();
  const EntityId me{EntityId::Player{me_key}};
  const EntityId skeleton{EntityId::Mob{SKELETON}};
  const auto bound = [&](const EntityId& key) {
    const auto entity = actor_with(world, key);
    return entity && world.get<AnimCtl>(*entity)->state != AnimState::None;
  };
  ASSERT_TRUE(client.update_until([&] { return bound(me) && bound(skeleton); }))
      << "the warrior or the skeleton never animated";

  ASSERT_TRUE(walk_to_mob(client, SKELETON, CLOSE_ENOUGH)) << "never reached the skeleton";
  net.send(cm::SetTarget{shared::TargetType::Mob, std::to_string(SKELETON), true});

  // Until the skeleton falls or both sides have swung a few times.
  std::map<std::string, Swinger> swingers;
  const auto* fx = world.resource<engine::Messages<FxEvent>>();
  uint64_t cursor = fx->end_id();
  const auto watch = [&] {
    const float now = world.resource<engine::Time>()->elapsed_seconds;
    for (const FxEvent& event : fx->since(cursor)) {
      const auto* attack = std::get_if<FxEvent::Attack>(&event.value);
      if (!attack || attack->target_type == shared::TargetType::Node) continue;
      ++swingers[attack->attacker_id].attacks;
    }
    cursor = fx->end_id();
    for (const auto& [key, label] : {std::pair{me, me_key}, std::pair{skeleton, std::to_string(SKELETON)}}) {
      const auto entity = actor_with(world, key);
      if (!entity) continue;
      const AnimCtl& ctl = *world.get<AnimCtl>(*entity);
      Swinger& swinger = swingers[label];
      if (ctl.attack_until != swinger.until) {
        ++swinger.starts;
        swinger.until = ctl.attack_until;
        EXPECT_EQ(ctl.attack_until, now + ATTACK_CLIP_SECS) << label;
      }
      // In the attack exactly until its end, and out of it from then on.
      if (swinger.starts > 0) {
        EXPECT_EQ(ctl.state == AnimState::Attack, now < swinger.until) << label;
      }
    }
  };
  const auto swung = [&](const std::string& label, int times) {
    const auto it = swingers.find(label);
    return it != swingers.end() && it->second.attacks >= times;
  };
  const bool fought = client.update_until(
      [&] {
        watch();
        return (swung(me_key, 3) && swung(std::to_string(SKELETON), 2)) ||
               !state.snapshot.mobs.contains(SKELETON);
      },
      std::chrono::seconds(60));
  ASSERT_TRUE(fought) << "the fight never got going";
  // A swing reported in the last frames shows a frame or two later; then every count must have caught up.
  const auto caught_up = [&] {
    for (const auto& [label, swinger] : swingers)
      if (swinger.starts != swinger.attacks) return false;
    return true;
  };
  client.update_until(
      [&] {
        watch();
        return caught_up();
      },
      std::chrono::seconds(2));

  ASSERT_TRUE(swung(me_key, 1));
  for (const auto& [label, swinger] : swingers)
    EXPECT_EQ(swinger.starts, swinger.attacks) << label;
}

#endif

}  // namespace
}  // namespace client
