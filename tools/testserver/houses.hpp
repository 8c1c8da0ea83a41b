#pragma once
// Buildings: placing one from its deed on a valid spot, demolishing one's own for part of its cost, and the
// chest inside every building, which only its owner opens.

#include <string_view>

#include "shared/messages.hpp"
#include "tools/testserver/world.hpp"

namespace testserver {

inline constexpr uint64_t HOUSE_CHEST_SLOTS = 10;
inline constexpr uint64_t HOUSE_CHEST_ROW = 5;
// Each House (not Chapel or Tavern) an account owns lets it keep this many more characters.
inline constexpr uint32_t CHARACTERS_PER_HOUSE = 2;

House new_house(shared::HouseSnapshot shown);
uint32_t houses_owned(const World& world, std::string_view account);

Answers answer(World& world, Player& player, const shared::client_message::PlaceHouse& request);
Answers answer(World& world, Player& player, const shared::client_message::DemolishHouse& request);
Answers answer(World& world, Player& player, const shared::client_message::OpenHouseChest& request);
Answers answer(World& world, Player& player, const shared::client_message::HouseChestDeposit& request);
Answers answer(World& world, Player& player, const shared::client_message::HouseChestWithdraw& request);
Answers answer(World& world, Player& player, const shared::client_message::HouseChestDepositCoins& request);
Answers answer(World& world, Player& player, const shared::client_message::HouseChestWithdrawCoins& request);

}  // namespace testserver
