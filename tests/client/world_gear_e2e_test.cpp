// The headless client's own Warrior against the test server: its starting gear hangs on its bones, and
// equipping and unequipping change the models with the next snapshot.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "client/net/net.hpp"
#include "client/world/entities.hpp"
#include "client/world/weapon.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/name.hpp"
#include "enter_world.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

#ifdef TOVRANE_TESTSERVER_BINARY

// What hangs below the own character, as "kind model@bone" lines in a stable order.
std::vector<std::string> own_gear(engine::World& world) {
  // An empty list stands for "no character yet": without a single LocalPlayer the function returns
  // early, so a polled comparison stays false instead of failing while the world is still loading.
  std::vector<std::string> out;
  const auto own = world.query<engine::Entity, const LocalPlayer>().single();
  if (!own) return out;
  const engine::Entity me = std::get<0>(*own);
  // Gear is found by its model component and then filtered by ancestry, which keeps the models of
  // other figures out of the list. A parent without a Name leaves nothing after the at sign.
  const auto add = [&](engine::Entity e, std::string line) {
    if (!engine::is_ancestor_or_self(world, me, e)) return;
    const auto* parent = world.get<engine::Parent>(e);
    const auto* bone = parent ? world.get<engine::Name>(parent->entity) : nullptr;
    out.push_back(line + "@" + (bone ? bone->value : ""));
  };
  for (auto [e, weapon] : world.query<engine::Entity, const WeaponModel>())
    add(e, "weapon " + weapon.model);
  for (auto [e, offhand] : world.query<engine::Entity, const OffhandModel>())
    add(e, std::string(offhand.shield ? "shield " : "offhand ") + offhand.model);
  for (auto [e, piece] : world.query<engine::Entity, const WornPiece>())
    add(e, "worn " + piece.model + " " + std::to_string(piece.mount));
  // Query order is not part of what is tested, so the lines are sorted; lists compared with this
  // one must be sorted too.
  std::ranges::sort(out);
  return out;
}

// The robe shows as three copies, one each on mounts 1, 2 and 3. Sorting again puts them where
// own_gear would, ahead of or behind the lines already there.
std::vector<std::string> with_chest(std::vector<std::string> lines) {
  for (const char* piece :
       {"worn Cloth_Chest_04 1@spine_pivot", "worn Cloth_Chest_04 2@arm_l", "worn Cloth_Chest_04 3@arm_r"})
    lines.emplace_back(piece);
  std::ranges::sort(lines);
  return lines;
}

TEST(GearEndToEnd, TheOwnWarriorWearsItsStartingGearAndFollowsEquipmentChanges) {
  TestServerProcess server;
  ASSERT_TRUE(server.listening()) << "the test server did not start";
  HeadlessClient client(generated_assets_config());
  ASSERT_EQ(enter_world(client, server.address, "outfitter", "Geared"), "");
  engine::World& world = client.app.world();

  // Written in sorted order by hand, because it is compared directly with the result of own_gear:
  // "shield" before "weapon" before "worn", and mount 10 before 11.
  const std::vector<std::string> without_chest{"shield Shield_04@hand_l", "weapon Sword_04@hand_r",
                                               "worn Cloth_Feet_04 10@foot_l",
                                               "worn Cloth_Feet_04 11@foot_r"};
  const std::vector<std::string> starting = with_chest(without_chest);
  // The gear depends on messages from the server, so the test polls whole lists; on a timeout the
  // last list seen is printed.
  ASSERT_TRUE(client.update_until([&] { return own_gear(world) == starting; }))
      << ::testing::PrintToString(own_gear(world));

  NetClient& net = client.get<NetClient>();
  net.send(shared::client_message::UnequipItem{"Chest"});
  ASSERT_TRUE(client.update_until([&] { return own_gear(world) == without_chest; }))
      << ::testing::PrintToString(own_gear(world));

  // The robe went to the inventory; putting it on again brings its three copies back.
  const PlayerData& player = client.get<PlayerData>();
  // EquipItem names an inventory index, not an item, so the robe's slot has to be looked up after
  // the unequip has reached the client. Empty slots are skipped, and with several matches the
  // highest index would be kept.
  std::optional<uint64_t> robe;
  ASSERT_TRUE(client.update_until([&] {
    if (!player.inventory) return false;
    const auto& slots = player.inventory->slots;
    for (uint64_t i = 0; i < slots.size(); ++i)
      if (slots[i] && slots[i]->name == "Cloth_Chest_04") robe = i;
    return robe.has_value();
  }));
  // Dereferencing robe is valid here because the ASSERT above leaves the test when no slot was
  // found.
  net.send(shared::client_message::EquipItem{*robe, "Chest"});
  ASSERT_TRUE(client.update_until([&] { return own_gear(world) == starting; }))
      << ::testing::PrintToString(own_gear(world));
}

#endif

}  // namespace
}  // namespace client
