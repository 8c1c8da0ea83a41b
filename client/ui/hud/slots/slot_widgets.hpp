#pragma once
// The item widgets that several windows share: the inventory and trade-chest slots, the equipment tiles and
// their column, and the coin buttons of the two chests. Each is a view of the data it is given; the markers
// it carries are what the input systems look for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/deferred.hpp"
#include "engine/ecs/entity.hpp"
#include "shared/equipment.hpp"
#include "shared/inventory.hpp"

namespace client {

// The coin buttons of a chest row, in the order shown. "All" asks for as much as there is; the server
// decides what moves.
struct CoinStep {
  const char* label;
  int64_t amount;
};
inline constexpr std::array<CoinStep, 5> COIN_STEPS{{
    {"1c", 1},
    {"10c", 10},
    {"1s", 100},
    {"1g", 10'000},
    {"All", INT64_MAX},
}};

inline constexpr float GHOST_OPACITY = 0.35f;
inline constexpr float TILE_LETTER_OPACITY = 0.18f;

void spawn_inv_slot(engine::Deferred& commands, engine::Entity parent, std::size_t index,
                    const std::optional<shared::ItemStack>& stack);
void spawn_chest_slot(engine::Deferred& commands, engine::Entity parent, std::size_t index,
                      const std::optional<shared::ItemStack>& stack);
// The tile of one equipment slot. An empty off hand shows a two-handed main-hand weapon as a faded ghost;
// a tile without a known item shows the first letter of its slot's name.
void equip_tile(engine::Deferred& commands, engine::Entity parent, shared::EquipSlot slot,
                const shared::EquipmentMap& equipment);
// A column of five tiles, top to bottom in the order given.
void equip_column(engine::Deferred& commands, engine::Entity parent,
                  const std::array<shared::EquipSlot, 5>& slots, const shared::EquipmentMap& equipment);
// A button that puts (`deposit`) or takes `amount` copper; `house` picks the house chest's marker over the
// trade chest's.
void coin_button_impl(engine::Deferred& commands, engine::Entity parent, bool deposit, std::string label,
                      int64_t amount, bool house);

}  // namespace client
