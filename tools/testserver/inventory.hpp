#pragma once
// The player's own things: moving stacks between carried slots, using food and gold, and putting gear on
// and off. Every answer is the player's data as it now stands, so a refused move redraws the truth.

#include "shared/messages.hpp"
#include "tools/testserver/world.hpp"

namespace testserver {

inline constexpr double FOOD_BUFF_SECONDS = 60.0;

Answers answer(World& world, Player& player, const shared::client_message::InventoryMove& request);
Answers answer(World& world, Player& player, const shared::client_message::UseItem& request);
Answers answer(World& world, Player& player, const shared::client_message::EquipItem& request);
Answers answer(World& world, Player& player, const shared::client_message::UnequipItem& request);
Answers answer(World& world, Player& player, const shared::client_message::MoveEquipment& request);

}  // namespace testserver
