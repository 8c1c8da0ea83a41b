#pragma once
// The parts that the trade chest and the house chest windows have in common: the coin pot and the two rows
// of put and take buttons.

#include <cstdint>

#include "engine/ecs/deferred.hpp"
#include "engine/ecs/entity.hpp"

namespace client {

// "Pot:" and the chest's gold, silver and copper beside their icons, zeros included; `after_copper` is the
// margin after the copper count. Returns the row, for what a window adds after the pot.
engine::Entity spawn_pot_row(engine::Deferred& commands, engine::Entity content, int64_t coins,
                             float after_copper);
// "Put:" and "Take:" with the five coin steps each; `house` gives the buttons the house chest's marker.
void spawn_coin_rows(engine::Deferred& commands, engine::Entity content, bool house);

}  // namespace client
