#pragma once
// Targets and fighting: a player with auto-attack on swings at its mob in melee reach at its weapon's pace,
// the mob strikes back, the dead leave corpses, the killer gains experience and levels, a fallen player
// wakes at the spawn, and a food buff heals until it ends or the next hit lands.

#include "shared/messages.hpp"
#include "tools/testserver/world.hpp"

namespace testserver {

inline constexpr float MOB_SWING_SECONDS = 2.0f;
inline constexpr float CORPSE_SECONDS = 60.0f;

// The experience that takes a character from this level to the next.
uint32_t experience_for_next(uint32_t level);

Answers answer(World& world, Player& player, const shared::client_message::SetTarget& request);
Answers answer(World& world, Player& player, const shared::client_message::ToggleAutoAttack& request);

// One tick of every fight and every food buff; what happened goes to every player in the world.
void step_combat(World& world, float seconds, Outbox& out);

// Sends the message to every player in the world.
void broadcast(const World& world, const shared::ServerMessage& message, Outbox& out);

}  // namespace testserver
