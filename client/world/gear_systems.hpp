#pragma once
// The gear and look systems that dress every rigged figure: the world's characters and NPCs, the menu
// previews and the paperdoll. They run in the states that show such figures, with no order among them, so
// each one takes what the others have done whenever it arrives.

#include "engine/app/app.hpp"
#include "engine/app/system.hpp"

namespace client {

struct GearSystems {};

// True in Game, Characters and CreateCharacter.
engine::Condition dresses_figures();

// Registers the group in the update schedule; a new member joins it in the list inside.
void add_gear_systems(engine::App& app);

}  // namespace client
