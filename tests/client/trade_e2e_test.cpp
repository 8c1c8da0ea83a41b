// The headless client against the test server as a separate process: into the world, then a purchase, a
// meal and a deposit, each followed through the client's own state.

#include <algorithm>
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

// An inventory that has not arrived counts as zero, so a wait for a count of zero means something
// only after the inventory is known to be there.
int32_t count_of(const PlayerData& data, std::string_view item) {
  return data.inventory ? data.inventory->count_item(item) : 0;
}

TEST(TradeEndToEnd, BuysEatsAndDepositsWithTheClientFollowing) {
  TestServerProcess server;
  ASSERT_TRUE(server.listening()) << "the test server did not start";
  HeadlessClient client;
  NetClient& net = client.get<NetClient>();
  Session& session = client.get<Session>();
  ASSERT_EQ(enter_world(client, server.address, "Merchant", "Mira"), "");

  PlayerData& data = client.get<PlayerData>();
  WorldState& world = client.get<WorldState>();
  ASSERT_TRUE(client.update_until([&] { return data.inventory.has_value() && world.received; }));
  // Starting values come from the server's data, and later checks are relative to them. With 5
  // loaves at the start the count goes 5, 6 after the purchase, 5 after the meal and 0 after the
  // deposit, and the chest ends with 5.
  const int64_t coins = data.coins;
  const int32_t bread = count_of(data, "Bread");
  ASSERT_GT(bread, 0);

  net.send(cm::OpenVendor{"vendor_weapons"});
  VendorShop& shop = client.get<VendorShop>();
  ASSERT_TRUE(client.update_until([&] { return shop.npc_id == "vendor_weapons"; }));
  const auto line = std::find_if(shop.stock.begin(), shop.stock.end(),
                                 [](const shared::StockEntry& entry) { return entry.item_name == "Bread"; });
  ASSERT_NE(line, shop.stock.end());
  const int32_t price = line->cost_copper;  // the stock is replaced by the next answer

  // Read before the purchase is sent, so that the wait below needs a newer shop answer than the
  // one that opened the shop.
  const uint64_t shop_revision = shop.revision;
  net.send(cm::BuyItem{"vendor_weapons", "Bread", 1});
  ASSERT_TRUE(client.update_until([&] { return count_of(data, "Bread") == bread + 1; }));
  EXPECT_EQ(data.coins, coins - price);
  ASSERT_TRUE(client.update_until([&] { return shop.revision > shop_revision; }));

  // Bread sits in the first slot of the starting set.
  net.send(cm::UseItem{0});
  ASSERT_TRUE(client.update_until([&] { return count_of(data, "Bread") == bread; }));
  const std::string me = session.char_key();
  // The buff shows up in the world snapshot rather than in the player data, so the lower bread
  // count does not prove it has come. The character is looked up again on each pass because the
  // snapshot changes between updates.
  ASSERT_TRUE(client.update_until([&] {
    const auto found = world.snapshot.characters.find(me);
    return found != world.snapshot.characters.end() && found->second.food_buff_end.has_value();
  }));

  const uint64_t chest_rev = world.snapshot.chest_rev;
  net.send(cm::ChestDeposit{0, 0});
  // The deposit moves the whole stack, not one loaf: the count drops to zero and the chest must
  // hold all of them.
  ASSERT_TRUE(client.update_until([&] { return count_of(data, "Bread") == 0; }));
  ASSERT_TRUE(client.update_until([&] {
    return world.snapshot.chest_rev > chest_rev && world.snapshot.chest &&
           world.snapshot.chest->items.count_item("Bread") == bread;
  }));
  EXPECT_FALSE(net.error().has_value());
}

}  // namespace
}  // namespace client
