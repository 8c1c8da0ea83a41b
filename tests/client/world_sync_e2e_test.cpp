// The headless client against the test server's living world: every character, NPC, mob, corpse and house
// it sends stands in the scene, dressed and modelled as its kind wants.

#include <cmath>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/world/npc_dressing.hpp"
#include "client/world/sync_entities.hpp"
#include "client/world/weapon.hpp"
#include "engine/scene/scene.hpp"
#include "enter_world.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

#ifdef TOVRANE_TESTSERVER_BINARY

// Goes by the alternative held in the id, so it counts entities of one kind whatever their other
// components.
template <class Variant>
std::size_t count_of(engine::World& world) {
  std::size_t n = 0;
  for (auto [id] : world.query<const EntityId>())
    n += std::holds_alternative<Variant>(id.value) ? 1 : 0;
  return n;
}

// Joins a real server process and compares the scene with the snapshot received from it, kind by
// kind.
TEST(ActorSyncEndToEnd, TheLivingWorldStandsInTheScene) {
  TestServerProcess server({"--fixture", "hud"});
  ASSERT_TRUE(server.listening()) << "the test server did not start";
  HeadlessClient client;
  // An empty string means that the client got in; otherwise the text is shown as the failure.
  ASSERT_EQ(enter_world(client, server.address, "syncer", "Walker"), "");
  engine::World& world = client.app.world();
  const WorldState& state = client.get<WorldState>();
  const std::string me = client.get<Session>().char_key();
  // Before anything arrives, zero entities would match zero entries. The received flag and the
  // player's own character are therefore required along with the equal counts.
  ASSERT_TRUE(client.update_until([&] {
    const shared::WorldSnapshot& s = state.snapshot;
    return state.received && s.characters.contains(me) && count_of<EntityId::Npc>(world) == s.npcs.size() &&
           count_of<EntityId::Mob>(world) == s.mobs.size() &&
           count_of<EntityId::Corpse>(world) == s.corpses.size() &&
           count_of<EntityId::House>(world) == s.houses.size();
  }));
  const shared::WorldSnapshot& seen = state.snapshot;
  EXPECT_EQ(seen.npcs.size(), 11u);
  EXPECT_EQ(seen.mobs.size(), 3u);
  EXPECT_EQ(seen.corpses.size(), 1u);
  EXPECT_EQ(seen.houses.size(), 1u);
  const WorldAssets& assets = *world.resource<WorldAssets>();

  std::size_t locals = 0;
  for (auto [id, target, local] : world.query<const EntityId, const RenderTarget, const LocalPlayer>()) {
    ++locals;
    EXPECT_EQ(id, (EntityId{EntityId::Player{me}}));
    // Measured in x and z only, so the height of the ground plays no part.
    EXPECT_LT(std::hypot(target.position.x - 158.5f, target.position.z - 499.5f), 1.0f);
  }
  EXPECT_EQ(locals, 1u);
  EXPECT_EQ(count_of<EntityId::Player>(world), seen.characters.size());

  // Counted because the loop below would also pass if no entity matched its query.
  std::size_t dressed = 0;
  for (auto [id, look, wear] : world.query<const EntityId, const Look, const WearSet>()) {
    const auto* npc = std::get_if<EntityId::Npc>(&id.value);
    if (!npc) continue;
    ++dressed;
    const NpcDressing dress = npc_dressing(npc->id);
    EXPECT_EQ(look.look, dress.look) << npc->id;
    EXPECT_EQ(wear.paths, dress.parts) << npc->id;
    const bool peasant = npc->id == "quessel" || npc->id == "brakenholt";
    // The checks above compare with npc_dressing itself; these fixed sizes, four parts for the two
    // peasants and six for the weapon vendor, also pin what that function returns.
    if (peasant || npc->id == "vendor_weapons") {
      EXPECT_EQ(wear.paths.size(), peasant ? 4u : 6u) << npc->id;
    }
  }
  EXPECT_EQ(dressed, 11u);

  for (auto [id, scene] : world.query<const EntityId, const engine::SceneInstance>()) {
    if (const auto* mob = std::get_if<EntityId::Mob>(&id.value)) {
      // A mob entity whose id is not in the snapshot has no kind to compare with and is skipped.
      if (const auto it = seen.mobs.find(mob->id); it != seen.mobs.end()) {
        EXPECT_EQ(scene.handle, assets.mob_scene_for(it->second.kind)) << mob->id;
      }
    }
  }
}

#endif

}  // namespace
}  // namespace client
