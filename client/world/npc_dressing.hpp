#pragma once
// The fixed appearance of each NPC: the server sends NPCs without a look, so the client dresses them by id.

#include <string>
#include <string_view>
#include <vector>

#include "shared/records.hpp"

namespace client {

struct NpcDressing {
  shared::CharLook look;           // its body ("m" or "f") also picks the priest body
  std::vector<std::string> parts;  // outfit model paths in wearing order
};

// Ids are matched byte for byte; any other id is a plain male peasant with untinted skin and hair.
NpcDressing npc_dressing(std::string_view npc_id);

}  // namespace client
