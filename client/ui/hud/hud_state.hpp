#pragma once
// The HUD's shared resources: which windows and dialogs are open, the chat lists and the world labels.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/world/entities.hpp"
#include "engine/ecs/entity.hpp"
#include "shared/map.hpp"
#include "shared/snapshot.hpp"

namespace client {

// Every window and dialog is closed (none or false) by default and again after the HUD is torn down.
struct HudFlags {
  std::optional<std::string> vendor;             // NPC id of the open vendor
  std::optional<uint32_t> corpse;                // corpse whose loot window is open
  std::optional<shared::TileCoord> house_chest;  // house whose chest window is open
  bool inventory = false;
  bool player = false;  // the character window
  bool trade_chest = false;
  bool pause = false;
  bool chat_input = false;
  bool admin = false;
  bool tune = false;
  bool pw_change = false;
  bool demolish_confirm = false;
};

// A HUD node that keeps pointer clicks from reaching the world; it also carries a pointer state.
struct BlocksClicks {};

// The chat lines shown, oldest first.
struct ChatLog {
  std::vector<shared::ChatEntry> entries;
};

// Private lines and server notices, kept apart so that they survive every full snapshot.
struct ChatExtras {
  std::vector<shared::ChatEntry> entries;
};

// The floating label node of each labelled world object.
struct WorldLabels {
  std::unordered_map<EntityId, engine::Entity, EntityIdHash> labels;
};

}  // namespace client
