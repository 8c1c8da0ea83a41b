#pragma once
// The contents of the six item windows. Each builder is a pure view: it spawns its nodes under the window's
// content node, in the order they are shown, from the data it is given, and changes nothing else. The window
// manager despawns the old contents first and calls the builder again whenever the data change. Icons are
// asked for by path (`IconPath`), so no builder needs the asset server.

#include <cstdint>
#include <optional>
#include <string_view>

#include "client/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/entity.hpp"

namespace client {

// Fifteen carried slots in rows of five, then the purse.
void build_inventory_content(engine::Deferred& commands, engine::Entity content, const PlayerData& player);
// The equipment tiles around the paperdoll picture, the weapon row and the combat line. `own_health` is the
// own character's health in the latest snapshot, none while the snapshot does not hold it.
void build_player_content(engine::Deferred& commands, engine::Entity content, const PlayerData& player,
                          std::optional<int32_t> own_health);
// The Buy or Sell tab (`tab`, as the vendor window's state counts them) of the vendor `vendor_id`.
void build_vendor_content(engine::Deferred& commands, engine::Entity content, const VendorShop& shop,
                          std::string_view vendor_id, uint8_t tab);
// The shared trade chest of the latest snapshot; nothing while the snapshot has none.
void build_chest_content(engine::Deferred& commands, engine::Entity content, const WorldState& world);
// The open house chest and the player's purse; nothing until the chest's contents have arrived.
void build_house_chest_content(engine::Deferred& commands, engine::Entity content,
                               const HouseChestState& chest, const PlayerData& player);
// What is left on the open corpse; nothing while no corpse is open.
void build_corpse_content(engine::Deferred& commands, engine::Entity content, const CorpseLootState& loot);

}  // namespace client
