// The world snapshot, the own character's data and the refusals about houses in the world.

#include <algorithm>
#include <utility>
#include <vector>

#include "client/net/dispatch_handlers.hpp"

namespace client::dispatch {

void handle(DispatchTargets& t, sm::WorldState m) {
  if (t.session.read().left_world) return;  // the world just left
  shared::WorldSnapshot snapshot = std::move(m.data);
  if (snapshot.full) {
    // A full snapshot brings the chat as the server keeps it; the private lines are merged back by time.
    std::vector<shared::ChatEntry> lines = std::exchange(snapshot.chat_log, {});
    const std::vector<shared::ChatEntry>& extras = t.extras.read().entries;
    lines.insert(lines.end(), extras.begin(), extras.end());
    std::stable_sort(lines.begin(), lines.end(),
                     [](const shared::ChatEntry& a, const shared::ChatEntry& b) { return a.time < b.time; });
    trim_chat(lines);
    t.chat->entries = std::move(lines);
  } else {
    // Houses and chest are sent again only when their revision moved.
    const shared::WorldSnapshot& held = t.world.read().snapshot;
    if (snapshot.houses_rev == held.houses_rev) snapshot.houses = std::move(t.world->snapshot.houses);
    if (snapshot.chest_rev == held.chest_rev) snapshot.chest = std::move(t.world->snapshot.chest);
  }
  DepletedNodes depleted;
  for (const shared::DepletedNode& node : snapshot.depleted_nodes)
    depleted.tiles.insert({node.tx, node.ty});
  *t.depleted = std::move(depleted);
  WorldState& world = *t.world;
  world.snapshot = std::move(snapshot);
  world.received = true;
  world.revision += 1;
}

void handle(DispatchTargets& t, sm::PlayerData m) {
  PlayerData& player = *t.player;
  player.inventory = std::move(m.inventory);
  player.equipment = std::move(m.equipment);
  player.stats = std::move(m.stats);
  player.coins = m.coins;
  player.changed = true;
}

void handle(DispatchTargets& t, sm::PlaceHouseFail m) {
  refuse_in_chat(t, std::move(m.reason));
}

void handle(DispatchTargets& t, sm::DemolishHouseFail m) {
  refuse_in_chat(t, std::move(m.reason));
}

}  // namespace client::dispatch
