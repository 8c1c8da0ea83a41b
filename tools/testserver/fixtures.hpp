#pragma once
// Prepared scenes the server can start with, so that tests of the windows need no fighting, gathering or
// building first.

#include <string_view>

#include "tools/testserver/world.hpp"

namespace testserver {

inline constexpr char HUD_FIXTURE[] = "hud";
inline constexpr char HUD_OWNER[] = "hudtester";

bool fixture_known(std::string_view name);

// "hud": a corpse with items and coins, a House of the account "hudtester" with a filled chest, and a
// filled trade chest, all within reach of the spawn.
void set_up_fixture(World& world, std::string_view name);

}  // namespace testserver
