#pragma once
// Game rules that client and server must agree on: how mobs hit and what they drop, which deed places which
// building, which classes a world offers, and how a look sent by a client is cleaned.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/kinds.hpp"
#include "shared/records.hpp"
#include "shared/snapshot.hpp"

namespace shared {

// One loot rule of a mob kind; `chance` is the probability (0..1) that the drop happens.
struct LootDrop {
  std::string_view item;
  int32_t min = 0;
  int32_t max = 0;
  float chance = 0.0f;

  bool operator==(const LootDrop&) const = default;
};

// "1 + 1d4": the kind's base damage and its die.
std::string mob_kind_damage_text(MobKind kind);
// One hit: base + a roll of the kind's die. Draws from and advances the caller's generator state.
int32_t mob_kind_damage(MobKind kind, uint64_t& state);
// Every kind drops copper money, under the item name "Copper Coin" (no catalogue item).
std::vector<LootDrop> mob_kind_loot(MobKind kind);

// The building a deed places, matched exactly by item name.
std::optional<HouseKind> house_kind_from_deed(std::string_view item_name);

// "Warrior" always; "Rogue" once a tavern stands, "Priest" once a chapel stands.
std::vector<std::string> unlocked_classes(std::span<const HouseSnapshot> houses);

// Replaces unknown body, hair, brows and beard names and out-of-range colour components with the defaults, so
// that a look from a client can only name models that exist.
void sanitize_look(CharLook& look);

}  // namespace shared
