#pragma once
// Trading with the NPCs: what each one sells and at which price, buying (for copper or for materials),
// selling at a quarter of the buy price, and buying a sold stack back at what it fetched.

#include <span>
#include <string_view>

#include "shared/messages.hpp"
#include "tools/testserver/world.hpp"

namespace testserver {

inline constexpr size_t BUYBACK_KEPT = 10;

// The NPC's goods in the order it offers them; empty for an NPC that sells nothing.
std::span<const shared::StockEntry> goods_of(std::string_view npc_id);

Answers answer(World& world, Player& player, const shared::client_message::OpenVendor& request);
Answers answer(World& world, Player& player, const shared::client_message::BuyItem& request);
Answers answer(World& world, Player& player, const shared::client_message::SellItem& request);
Answers answer(World& world, Player& player, const shared::client_message::VendorBuyback& request);

}  // namespace testserver
