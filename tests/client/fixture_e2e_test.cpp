// The headless client against the test server started with the HUD fixture: the corpse, the owned house and
// both chests are where the fixture put them, and each opens for the account that may open it.

#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "enter_world.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

namespace cm = shared::client_message;

float distance(shared::Vec2 a, shared::Vec2 b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

TEST(FixtureEndToEnd, TheHudFixtureIsInReachOfTheSpawn) {
  TestServerProcess server({"--fixture", "hud"});
  ASSERT_TRUE(server.listening()) << "the test server did not start";
  HeadlessClient client;
  NetClient& net = client.get<NetClient>();
  Session& session = client.get<Session>();
  ASSERT_EQ(enter_world(client, server.address, "hudtester", "Tester"), "");

  WorldState& world = client.get<WorldState>();
  const std::string me = session.char_key();
  ASSERT_TRUE(client.update_until([&] { return world.received && world.snapshot.characters.contains(me); }));
  const shared::WorldSnapshot& seen = world.snapshot;
  const shared::Vec2 at = seen.characters.at(me).position;

  ASSERT_EQ(seen.corpses.size(), 1u);
  const shared::CorpseSnapshot& corpse = seen.corpses.begin()->second;
  EXPECT_LE(distance(corpse.position, at), 6.0f);
  EXPECT_FALSE(corpse.items.empty());
  EXPECT_GT(corpse.coins, 0);

  ASSERT_EQ(seen.houses.size(), 1u);
  const shared::HouseSnapshot house = seen.houses[0];
  EXPECT_EQ(house.owner, "hudtester");

  ASSERT_TRUE(seen.chest.has_value());
  EXPECT_LE(distance(seen.chest->position, at), 6.0f);
  EXPECT_GT(seen.chest->coins, 0);
  EXPECT_TRUE(std::any_of(seen.chest->items.slots.begin(), seen.chest->items.slots.end(),
                          [](const auto& slot) { return slot.has_value(); }));

  // The owner opens the house chest, and the corpse gives up its coins.
  const uint32_t corpse_id = corpse.id;
  const int64_t corpse_coins = corpse.coins;
  HouseChestState& house_chest = client.get<HouseChestState>();
  net.send(cm::OpenHouseChest{house.tx, house.ty});
  ASSERT_TRUE(client.update_until([&] { return house_chest.items.has_value(); }));
  EXPECT_GT(house_chest.coins, 0);
  EXPECT_EQ(house_chest.tile, (shared::TileCoord{house.tx, house.ty}));

  CorpseLootState& loot = client.get<CorpseLootState>();
  PlayerData& data = client.get<PlayerData>();
  ASSERT_TRUE(client.update_until([&] { return data.inventory.has_value(); }));
  const int64_t coins = data.coins;
  net.send(cm::LootCorpse{corpse_id});
  ASSERT_TRUE(
      client.update_until([&] { return loot.corpse_id == corpse_id && data.coins == coins + corpse_coins; }));
  EXPECT_FALSE(loot.items.empty());
  EXPECT_FALSE(net.error().has_value());
}

}  // namespace
}  // namespace client
