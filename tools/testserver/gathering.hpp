#pragma once
// Gathering at trees and boulders: a few seconds next to the tile give a log or a stone and use the tile up
// for a while. Walking away or picking another target ends it empty-handed.

#include <optional>
#include <string_view>
#include <utility>

#include "tools/testserver/world.hpp"

namespace testserver {

inline constexpr float GATHER_SECONDS = 3.0f;
inline constexpr float DEPLETED_SECONDS = 60.0f;

// A node id as the client forms it: "x,y".
std::optional<std::pair<int32_t, int32_t>> node_tile(std::string_view id);

// Starts gathering when the tile holds a prop that is not used up and the player stands near it.
void start_gathering(World& world, Player& player, std::string_view node_id, Answers& answers);

// Advances every gathering and the recovery of used-up tiles.
void step_gathering(World& world, float seconds, Outbox& out);

}  // namespace testserver
