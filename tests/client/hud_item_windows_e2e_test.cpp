// The item windows' builders fed what the test server sends: the starting inventory and gear, a vendor's
// stock and the shared chest after another player's deposit.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/ui/hud/chest_signature.hpp"
#include "client/ui/hud/doll/paperdoll_stage.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/slots/slot_markers.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "enter_world.hpp"
#include "hud_tree.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

namespace cm = shared::client_message;

// Takes one real client through a login and then builds the inventory, character, vendor and chest
// contents in turn, each into its own HudTree, from state the server filled in. The checks mostly
// go through tooltip_names, which keeps one entry per node and puts an empty string where a node
// has no tooltip, so an index in the result is still the index of the tile. The steps depend on
// order: the inventory and world state must arrive before the first build, the shop reply before
// the vendor build, and the chest signature is taken before a second client deposits.
std::vector<std::string> tooltip_names(const HudTree& tree, const std::vector<engine::Entity>& nodes) {
  std::vector<std::string> names;
  for (const engine::Entity node : nodes) {
    const auto* tooltip = tree.world.get<TooltipItem>(node);
    names.push_back(tooltip ? tooltip->name : "");
  }
  return names;
}

TEST(ItemWindowsEndToEnd, BuildersShowWhatTheServerSent) {
  TestServerProcess server;
  ASSERT_TRUE(server.listening()) << "the test server did not start";
  HeadlessClient client;
  ASSERT_EQ(enter_world(client, server.address, "Keeper", "Kara"), "");
  EXPECT_EQ(client.get<PaperdollStage>().distance, 3.6f);
  PlayerData& data = client.get<PlayerData>();
  WorldState& world = client.get<WorldState>();
  // Waits for both, since the builders need the inventory and the chest baseline further down
  // reads the world snapshot.
  ASSERT_TRUE(client.update_until([&] { return data.inventory.has_value() && world.received; }));

  HudTree inventory;
  inventory.build([&](engine::Deferred& commands, engine::Entity content) {
    build_inventory_content(commands, content, data);
  });
  const auto slots = inventory.with<InvSlot>();
  ASSERT_EQ(slots.size(), 15u);
  const auto carried = tooltip_names(inventory, slots);
  // Looked up by name rather than by slot, so the starting items may be in any order.
  for (const char* item : {"Bread", "House_Deed", "Axe_01"})
    EXPECT_NE(std::find(carried.begin(), carried.end(), item), carried.end()) << item;

  HudTree character;
  character.build([&](engine::Deferred& commands, engine::Entity content) {
    build_player_content(commands, content, data, std::nullopt);
  });
  const auto tiles = character.with<EquipSlotButton>();
  ASSERT_EQ(tiles.size(), 12u);
  const auto worn = tooltip_names(character, tiles);
  // Left column, right column, then the weapon row.
  EXPECT_EQ(worn[3], "Cloth_Chest_04");
  // Index 7 ends the right column (4 to 7). The row below starts at 8 with the two fingers, which
  // puts the main hand at 10 and the off hand at 11.
  EXPECT_EQ(worn[7], "Cloth_Feet_04");
  EXPECT_EQ(worn[10], "Sword_04");
  EXPECT_EQ(worn[11], "Shield_04");

  NetClient& net = client.get<NetClient>();
  VendorShop& shop = client.get<VendorShop>();
  net.send(cm::OpenVendor{"vendor_weapons"});
  // The vendor content shows a loading text until the shop's id equals the open vendor's, so
  // building earlier would find no items.
  ASSERT_TRUE(client.update_until([&] { return shop.npc_id == "vendor_weapons"; }));
  HudTree vendor;
  vendor.build([&](engine::Deferred& commands, engine::Entity content) {
    build_vendor_content(commands, content, shop, "vendor_weapons", VENDOR_TAB_BUY);
  });
  std::vector<std::string> offered;
  std::optional<engine::Entity> deed;
  for (const engine::Entity button : vendor.with<VendorItemButton>()) {
    offered.push_back(vendor.get<VendorItemButton>(button).item_name);
    if (offered.back() == "House_Deed") deed = button;
  }
  EXPECT_EQ(offered.front(), "Bread");
  ASSERT_TRUE(deed.has_value());
  // The tag of an item paid for with other items joins a count and a letter for each: here 100 of
  // one and 40 of another.
  EXPECT_EQ(vendor.texts(*deed), (std::vector<std::string>{"100L+40S"}));
  for (const shared::StockEntry& line : shop.stock) {
    if (line.buyable) continue;
    EXPECT_EQ(std::find(offered.begin(), offered.end(), line.item_name), offered.end()) << line.item_name;
  }
  // Keeps the loop above from passing emptily: with no unbuyable line in the stock, both sizes
  // would be equal.
  EXPECT_LT(offered.size(), shop.stock.size());

  // Another player puts bread into the shared chest; this client's signature follows.
  const uint64_t before = chest_signature(world.snapshot.chest);
  HeadlessClient other;
  ASSERT_EQ(enter_world(other, server.address, "Giver", "Gale"), "");
  PlayerData& other_data = other.get<PlayerData>();
  ASSERT_TRUE(other.update_until([&] { return other_data.inventory.has_value(); }));
  other.get<NetClient>().send(cm::ChestDeposit{0, 0});
  // The bread leaving the giver's own inventory shows that the deposit was carried out, before the
  // first client is expected to see it.
  ASSERT_TRUE(other.update_until([&] { return other_data.inventory->count_item("Bread") == 0; }));
  ASSERT_TRUE(client.update_until([&] { return chest_signature(world.snapshot.chest) != before; }));
  HudTree chest;
  chest.build([&](engine::Deferred& commands, engine::Entity content) {
    build_chest_content(commands, content, world);
  });
  const auto in_chest = tooltip_names(chest, chest.with<ChestSlot>());
  EXPECT_NE(std::find(in_chest.begin(), in_chest.end(), "Bread"), in_chest.end());
  EXPECT_FALSE(net.error().has_value());
}

}  // namespace
}  // namespace client
