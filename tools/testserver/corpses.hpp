#pragma once
// Looting what the dead left: the coins go to the purse on opening, the items one by one.

#include "shared/messages.hpp"
#include "tools/testserver/world.hpp"

namespace testserver {

Answers answer(World& world, Player& player, const shared::client_message::LootCorpse& request);
Answers answer(World& world, Player& player, const shared::client_message::LootCorpseItem& request);

// Corpses and their time left; the expired ones go.
void age_corpses(World& world, float seconds);

}  // namespace testserver
