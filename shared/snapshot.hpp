#pragma once
// The world snapshot: the picture of the shared world that the server sends again and again, with every
// record inside it. Maps are ordered by key, so equal snapshots encode to equal bytes. A full snapshot of a
// busy island holds thousands of characters and arrives ten times a second: its maps are sorted arrays and
// its texts `Text`, so that decoding one costs a handful of allocations rather than one per entry and name.

#include <cstdint>
#include <optional>
#include <vector>

#include "shared/equipment.hpp"
#include "shared/fields.hpp"
#include "shared/flat_map.hpp"
#include "shared/inventory.hpp"
#include "shared/kinds.hpp"
#include "shared/records.hpp"
#include "shared/text.hpp"

namespace shared {

// A point or direction on the ground plane in tiles: x is world X, y is world Z.
struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.x, self.y); }
};

struct CharacterSnapshot {
  Text key;
  Text account;
  Text name;
  Text class_name;
  uint32_t level = 0;
  int32_t xp = 0;
  Vec2 position;
  Vec2 direction;
  float facing = 0.0f;
  int32_t health = 0;
  int32_t max_health = 0;
  std::optional<double> food_buff_end;  // UNIX seconds; absent while no food buff is active
  bool seated = false;
  bool near_campfire = false;
  EquipmentMap equipment;
  CharLook look;
  bool running = true;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.key, self.account, self.name, self.class_name, self.level, self.xp, self.position,
                 self.direction, self.facing, self.health, self.max_health, self.food_buff_end, self.seated,
                 self.near_campfire, self.equipment, self.look, self.running);
  }
};

struct MobSnapshot {
  uint32_t id = 0;
  Text name;
  MobKind kind = MobKind::Skeleton;
  Vec2 position;
  float facing = 0.0f;
  int32_t health = 0;
  int32_t max_health = 0;
  int32_t level = 0;  // signed, unlike the level of characters and NPCs

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.id, self.name, self.kind, self.position, self.facing, self.health, self.max_health,
                 self.level);
  }
};

struct NpcSnapshot {
  Text id;
  Text name;
  uint32_t level = 0;
  Vec2 position;
  float facing = 0.0f;
  bool has_shop = false;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.id, self.name, self.level, self.position, self.facing, self.has_shop);
  }
};

struct HouseSnapshot {
  int32_t tx = 0;  // anchor tile: the footprint corner with the smallest x and y
  int32_t ty = 0;
  HouseKind kind = HouseKind::House;
  HouseFacing facing = HouseFacing::South;
  Text owner;  // account name
  Text placed_by;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.tx, self.ty, self.kind, self.facing, self.owner, self.placed_by);
  }
};

struct ChestSnapshot {
  Vec2 position;
  Inventory items;
  int64_t coins = 0;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.position, self.items, self.coins);
  }
};

struct CorpseSnapshot {
  uint32_t id = 0;
  MobKind kind = MobKind::Skeleton;
  Text name;
  Vec2 position;
  Text killer;
  std::vector<ItemStack> items;
  int64_t coins = 0;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.id, self.kind, self.name, self.position, self.killer, self.items, self.coins);
  }
};

struct DepletedNode {
  int32_t tx = 0;
  int32_t ty = 0;
  float remaining_secs = 0.0f;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.tx, self.ty, self.remaining_secs);
  }
};

struct ChatEntry {
  Text sender;
  Text text;
  int64_t time = 0;  // whole UNIX seconds

  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.sender, self.text, self.time); }
};

// Default-constructed it is the empty snapshot the client holds before the first one arrives: note its speeds
// are 0, not the 6 and 3 a server usually sends.
struct WorldSnapshot {
  FlatMap<Text, CharacterSnapshot> characters;  // by character key
  FlatMap<uint32_t, MobSnapshot> mobs;
  FlatMap<Text, NpcSnapshot> npcs;
  std::vector<ChatEntry> chat_log;
  std::vector<DepletedNode> depleted_nodes;
  std::vector<HouseSnapshot> houses;
  std::optional<ChestSnapshot> chest;
  FlatMap<uint32_t, CorpseSnapshot> corpses;
  bool full = false;
  uint64_t houses_rev = 0;
  uint64_t chest_rev = 0;
  float move_run_speed = 0.0f;
  float move_walk_speed = 0.0f;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.characters, self.mobs, self.npcs, self.chat_log, self.depleted_nodes, self.houses,
                 self.chest, self.corpses, self.full, self.houses_rev, self.chest_rev, self.move_run_speed,
                 self.move_walk_speed);
  }
};

}  // namespace shared
