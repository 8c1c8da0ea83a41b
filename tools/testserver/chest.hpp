#pragma once
// The trade chest that every player shares: stacks and copper in and out. Each change raises the chest's
// revision, so the next snapshot of every player carries the new contents; the actor gets its own data.

#include "shared/messages.hpp"
#include "tools/testserver/world.hpp"

namespace testserver {

Answers answer(World& world, Player& player, const shared::client_message::ChestDeposit& request);
Answers answer(World& world, Player& player, const shared::client_message::ChestWithdraw& request);
Answers answer(World& world, Player& player, const shared::client_message::ChestDepositCoins& request);
Answers answer(World& world, Player& player, const shared::client_message::ChestWithdrawCoins& request);

}  // namespace testserver
