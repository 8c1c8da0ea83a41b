/*
 * Builds a ready scene straight in the world, without the requests that players would send.
 * Because no request handler runs, the code itself reports the new house and raises the trade
 * chest's revision. The house depends on a search for a free spot; when there is none, the corpse
 * and the trade chest are still set up. An unknown name changes nothing, so a caller that wants to
 * refuse one asks fixture_known.
 */
#include "tools/testserver/fixtures.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "shared/houses.hpp"
#include "tools/testserver/houses.hpp"
#include "tools/testserver/reach.hpp"

namespace testserver {

namespace {

constexpr shared::Vec2 CORPSE_POSITION{155.5f, 497.0f};

// The valid House spot nearest to the spawn whose chest is in reach from there and which keeps clear of
// every NPC.
std::optional<shared::Footprint> house_spot_near_spawn(const World& world) {
  // Kind and facing must match those of the house that set_up_hud builds, or the spot would be
  // checked for the wrong size.
  const shared::HouseSize size = shared::house_size(shared::HouseKind::House, shared::HouseFacing::South);
  std::optional<shared::Footprint> best;
  float best_distance = std::numeric_limits<float>::max();
  const auto spawn_x = static_cast<int32_t>(SPAWN_POSITION.x);
  const auto spawn_y = static_cast<int32_t>(SPAWN_POSITION.y);
  // Tries 25 by 25 tiles around the spawn, each as the footprint's lowest x and y.
  for (int32_t ty = spawn_y - 12; ty <= spawn_y + 12; ++ty) {
    for (int32_t tx = spawn_x - 12; tx <= spawn_x + 12; ++tx) {
      // The empty list means that houses already in the world are not weighed, so the scene
      // belongs in a world without any.
      if (!shared::house_spot_valid(tx, ty, size.w, size.h, {})) continue;
      const shared::Vec2 centre{static_cast<float>(tx) + size.w / 2.0f,
                                static_cast<float>(ty) + size.h / 2.0f};
      const float distance = std::hypot(centre.x - SPAWN_POSITION.x, centre.y - SPAWN_POSITION.y);
      // Measured to the centre with 2 tiles to spare. The chest's own test measures to the
      // footprint's nearest point, which is never farther than the centre.
      bool clear = distance + 2.0f <= HOUSE_CHEST_REACH;
      for (const auto& [id, npc] : world.npcs()) {
        clear = clear && !shared::house_covers(tx, ty, size.w, size.h,
                                               static_cast<int32_t>(std::floor(npc.position.x)),
                                               static_cast<int32_t>(std::floor(npc.position.y)));
      }
      // The strict comparison keeps the first of equally near spots, so the same map and NPCs give
      // the same house.
      if (clear && distance < best_distance) {
        best = shared::Footprint{tx, ty, size.w, size.h};
        best_distance = distance;
      }
    }
  }
  return best;
}

void set_up_hud(World& world) {
  Corpse corpse;
  corpse.shown.kind = shared::MobKind::Goblin;
  corpse.shown.name = "Goblin";
  corpse.shown.position = CORPSE_POSITION;
  corpse.shown.killer = "Nobody";
  corpse.shown.coins = 123;
  // Both names must be known to make, as its results are used directly.
  corpse.shown.items = {*shared::ItemStack::make("Sword_08", 1), *shared::ItemStack::make("Bread", 3)};
  // It stays for the whole run.
  corpse.remaining = std::numeric_limits<float>::infinity();
  world.add_corpse(std::move(corpse));

  if (const std::optional<shared::Footprint> spot = house_spot_near_spawn(world)) {
    House house = new_house(shared::HouseSnapshot{spot->tx, spot->ty, shared::HouseKind::House,
                                                  shared::HouseFacing::South, HUD_OWNER, "Hudtester"});
    // A new house's chest is empty and has room for both.
    static_cast<void>(house.chest.add_item("Log_01", 30));
    static_cast<void>(house.chest.add_item("Cheese", 2));
    house.coins = 4'321;
    world.houses().push_back(std::move(house));
    world.houses_changed();
  }

  shared::ChestSnapshot& chest = world.trade_chest().contents;
  // What the chest cannot take is simply left out of the fixture.
  static_cast<void>(chest.items.add_item("Stone_01", 12));
  static_cast<void>(chest.items.add_item("Shield_04", 1));
  chest.coins = 12'345;
  ++world.trade_chest().rev;
}

}  // namespace

bool fixture_known(std::string_view name) {
  return name == HUD_FIXTURE;
}

void set_up_fixture(World& world, std::string_view name) {
  if (name == HUD_FIXTURE) set_up_hud(world);
}

}  // namespace testserver
