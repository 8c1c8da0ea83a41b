/*
 * Each request tests reach, attempts one move between the player and the shared chest, and answers
 * with the player's own data. The reach test and the move are joined by &&, and their combined
 * outcome decides whether the chest's revision goes up. A refused or failed request gets the same
 * kind of answer as a successful one, only with nothing changed.
 */
#include "tools/testserver/chest.hpp"

#include "tools/testserver/containers.hpp"
#include "tools/testserver/reach.hpp"

namespace testserver {

namespace cm = shared::client_message;

namespace {

// A change raises the revision, so that every player's next snapshot carries the chest again.
Answers after(World& world, Player& player, bool changed) {
  if (changed) ++world.trade_chest().rev;
  return {player_data(player)};
}

bool in_reach(const World& world, const Player& player) {
  return within_reach(player.position, world.trade_chest().contents.position, TRADE_CHEST_REACH);
}

}  // namespace

Answers answer(World& world, Player& player, const cm::ChestDeposit& request) {
  shared::ChestSnapshot& chest = world.trade_chest().contents;
  // Reach must stay on the left of &&: the right side does the moving, and it is skipped when the
  // left is false.
  return after(
      world, player,
      in_reach(world, player) && move_stack(player.inventory, request.index, request.amount, chest.items));
}

Answers answer(World& world, Player& player, const cm::ChestWithdraw& request) {
  shared::ChestSnapshot& chest = world.trade_chest().contents;
  // The index counts the chest's slots here, whereas a deposit's index counts the player's.
  return after(
      world, player,
      in_reach(world, player) && move_stack(chest.items, request.index, request.amount, player.inventory));
}

Answers answer(World& world, Player& player, const cm::ChestDepositCoins& request) {
  shared::ChestSnapshot& chest = world.trade_chest().contents;
  return after(world, player,
               in_reach(world, player) && move_coins(player.coins, request.amount, chest.coins));
}

Answers answer(World& world, Player& player, const cm::ChestWithdrawCoins& request) {
  shared::ChestSnapshot& chest = world.trade_chest().contents;
  return after(world, player,
               in_reach(world, player) && move_coins(chest.coins, request.amount, player.coins));
}

}  // namespace testserver
