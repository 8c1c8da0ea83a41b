/*
 * Both loot requests go through reachable, which gives either the corpse or a finished refusal.
 * Successful ones answer with what is still on the corpse and with the player's data. A corpse
 * that has been emptied stays in the world until age_corpses finds its time used up.
 */
#include "tools/testserver/corpses.hpp"

#include "tools/testserver/coins.hpp"
#include "tools/testserver/reach.hpp"

namespace testserver {

namespace cm = shared::client_message;
namespace sm = shared::server_message;

namespace {

// The corpse in reach, or the refusal.
std::variant<Corpse*, Answers> reachable(World& world, const Player& player, uint32_t id) {
  const auto found = world.corpses().find(id);
  if (found == world.corpses().end()) return Answers{sm::CorpseLootFail{"Nothing left to loot"}};
  if (!within_reach(player.position, found->second.shown.position, CORPSE_REACH)) {
    return Answers{sm::CorpseLootFail{"Too far away"}};
  }
  return &found->second;
}

Answers looted(const Player& player, const Corpse& corpse) {
  return {sm::CorpseLoot{corpse.shown.id, corpse.shown.items, corpse.shown.coins}, player_data(player)};
}

}  // namespace

Answers answer(World& world, Player& player, const cm::LootCorpse& request) {
  auto corpse = reachable(world, player, request.corpse_id);
  if (auto* refusal = std::get_if<Answers>(&corpse)) return std::move(*refusal);
  Corpse& opened = *std::get<Corpse*>(corpse);
  player.coins = add_coins(player.coins, opened.shown.coins);
  // Opening the corpse again, by this player or another, therefore adds nothing, and the answer
  // shows 0 coins.
  opened.shown.coins = 0;
  return looted(player, opened);
}

Answers answer(World& world, Player& player, const cm::LootCorpseItem& request) {
  auto corpse = reachable(world, player, request.corpse_id);
  if (auto* refusal = std::get_if<Answers>(&corpse)) return std::move(*refusal);
  Corpse& opened = *std::get<Corpse*>(corpse);
  std::vector<shared::ItemStack>& items = opened.shown.items;
  if (request.index >= items.size()) return {sm::CorpseLootFail{"Nothing left to loot"}};
  const shared::ItemStack& stack = items[request.index];
  // A stack is taken whole or not at all.
  if (!player.inventory.has_space_for(stack.name, stack.amount))
    return {sm::CorpseLootFail{"Inventory full"}};
  static_cast<void>(player.inventory.add_item(stack.name, stack.amount));  // room was checked above
  // Comes after the add, because stack refers into this vector. Later items move down by one: once
  // index 0 is gone, the former index 1 is asked for as 0.
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(request.index));
  return looted(player, opened);
}

void age_corpses(World& world, float seconds) {
  for (auto it = world.corpses().begin(); it != world.corpses().end();) {
    // An infinite time stays infinite, so such a corpse never expires.
    it->second.remaining -= seconds;
    // erase returns the entry after the removed one, which keeps the loop going without touching a
    // dead iterator.
    it = it->second.remaining <= 0.0f ? world.corpses().erase(it) : std::next(it);
  }
}

}  // namespace testserver
