/*
 * Keeps the live game state and turns it into one snapshot per player. enter() builds a player
 * under its connection number, set_direction() stores its heading, step() moves it, and
 * next_snapshots() copies a common picture for each player and adds what that player still lacks.
 * Revision counters for the houses and the trade chest decide what is lacking, so code that
 * changes either through the accessors must also raise its counter, or players who already got a
 * full snapshot keep the old contents.
 */
#include "tools/testserver/world.hpp"

#include <algorithm>
#include <cmath>

#include "shared/houses.hpp"
#include "shared/map.hpp"
#include "tools/testserver/mobs.hpp"
#include "tools/testserver/reach.hpp"

namespace testserver {

namespace {

constexpr uint64_t CHEST_SLOTS = 15;
constexpr uint64_t CHEST_ROW = 5;

struct NpcPlace {
  const char* id;
  const char* name;
  shared::Vec2 position;
  bool has_shop;
};

// Everyone the island's people know, standing on land around the spawn.
constexpr NpcPlace NPC_PLACES[] = {
    {VENDOR_ID, "Weapon Vendor", {157.5f, 494.5f}, true},
    {"quessel", "Quessel", {163.5f, 494.5f}, false},
    {"brakenholt", "Brakenholt", {156.5f, 501.5f}, false},
    {"vendor_cloth", "Cloth Vendor", {152.5f, 497.5f}, true},
    {"vendor_leather", "Leather Vendor", {152.5f, 501.5f}, true},
    {"vendor_studded", "Studded Vendor", {154.5f, 505.5f}, true},
    {"vendor_chain", "Chain Vendor", {150.5f, 492.5f}, true},
    {"vendor_splint", "Splint Vendor", {166.5f, 490.5f}, true},
    {"vendor_plate", "Plate Vendor", {167.5f, 504.5f}, true},
    {"vendor_cloak", "Cloak Vendor", {168.5f, 499.5f}, true},
    {"vendor_shield", "Shield Vendor", {167.5f, 494.5f}, true},
};

}  // namespace

shared::Stats stats_of(const Player& player) {
  return shared::stats_for(STRENGTH, VITALITY, player.equipment);
}

// Rounds down instead of truncating, so -0.5 belongs to tile -1 and not to tile 0.
bool on_land(float x, float y) {
  return shared::tile_kind(static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))) !=
         shared::TileKind::Water;
}

int32_t max_health_of(const Player& player) {
  return shared::max_health(VITALITY, player.equipment);
}

shared::ServerMessage player_data(const Player& player) {
  shared::server_message::PlayerData data;
  data.inventory = player.inventory;
  data.equipment = player.equipment;
  // Stats are worked out from the equipment on each call, so a message built after an equipment
  // change already shows its effect.
  data.stats = stats_of(player);
  data.coins = player.coins;
  return data;
}

World::World(uint64_t seed) : random_(seed) {
  mobs_ = starting_mobs();
  for (const NpcPlace& place : NPC_PLACES) {
    shared::NpcSnapshot npc;
    npc.id = place.id;
    npc.name = place.name;
    npc.level = 10;
    npc.position = place.position;
    npc.has_shop = place.has_shop;
    npcs_.emplace(place.id, std::move(npc));
  }
  chest_.contents.position = TRADE_CHEST_POSITION;
  chest_.contents.items = shared::Inventory::make(CHEST_SLOTS, CHEST_ROW);
}

// Position, direction and speeds keep their defaults, so a returning character starts at the spawn
// point. The returned reference points into the map and holds until this connection leaves; other
// players coming and going don't disturb it.
Player& World::enter(uint64_t connection, const Account& account, const Character& character) {
  Player player;
  player.key = ascii_lower(account.name) + ":" + ascii_lower(character.name);
  player.account = account.name;
  player.name = character.name;
  player.class_name = character.class_name;
  player.level = character.level;
  player.look = character.look;
  player.inventory = character.inventory;
  player.equipment = character.equipment;
  player.coins = character.coins;
  player.xp = character.xp;
  // Must follow the equipment assignment, because the maximum is computed from what is worn.
  player.health = max_health_of(player);
  return players_.insert_or_assign(connection, std::move(player)).first->second;
}

std::optional<Player> World::leave(uint64_t connection) {
  auto found = players_.extract(connection);
  if (found.empty()) return std::nullopt;
  return std::move(found.mapped());
}

Player* World::find(uint64_t connection) {
  const auto found = players_.find(connection);
  return found == players_.end() ? nullptr : &found->second;
}

void World::set_direction(uint64_t connection, shared::Vec2 direction) {
  Player* player = find(connection);
  if (player == nullptr) return;
  const float length = std::hypot(direction.x, direction.y);
  // A stopped player keeps its last facing, since this branch returns before the yaw is set. The
  // length check also keeps the division below from producing NaN.
  if (!std::isfinite(length) || length < 1e-6f) {
    player->direction = shared::Vec2{0.0f, 0.0f};
    return;
  }
  // For example, (3, 4) has length 5 and becomes (0.6, 0.8), so a client can't walk faster by
  // sending a longer vector.
  player->direction = shared::Vec2{direction.x / length, direction.y / length};
  // Models face +Z at yaw 0, so the yaw of a ground direction (x, z) is atan2(x, z).
  player->facing = std::atan2(player->direction.x, player->direction.y);
}

void World::step(float seconds) {
  clock_.advance(seconds);
  for (auto& [connection, player] : players_) {
    if (player.direction.x == 0.0f && player.direction.y == 0.0f) continue;
    // Running at 6 for 0.5 seconds gives a distance of 3; along (0.6, 0.8) that moves the player
    // by (1.8, 2.4).
    const float distance = (player.running ? player.run_speed : player.walk_speed) * seconds;
    const float x = player.position.x + player.direction.x * distance;
    const float y = player.position.y + player.direction.y * distance;
    // Trying x alone and then y alone lets a player slide along a shore instead of sticking to it.
    // If all three targets are water it stays put but keeps its direction, so the next step tries
    // again.
    if (on_land(x, y)) {
      player.position = shared::Vec2{x, y};
    } else if (on_land(x, player.position.y)) {
      player.position.x = x;
    } else if (on_land(player.position.x, y)) {
      player.position.y = y;
    }
  }
}

// Characters, mobs and NPCs are the same for every player, so they are gathered once per tick.
shared::WorldSnapshot World::shared_part() const {
  shared::WorldSnapshot snapshot;
  // Read once, so every food buff in this snapshot is judged against the same moment.
  const double now = clock_.now();
  for (const auto& [connection, other] : players_) {
    shared::CharacterSnapshot character;
    character.key = other.key;
    character.account = other.account;
    character.name = other.name;
    character.class_name = other.class_name;
    character.level = other.level;
    character.xp = static_cast<int32_t>(other.xp);
    character.position = other.position;
    character.direction = other.direction;
    character.facing = other.facing;
    character.max_health = max_health_of(other);
    // Stored health may exceed the maximum after equipment changes; the cap applies to the
    // snapshot only and leaves the player's own value alone.
    character.health = std::min(other.health, character.max_health);
    if (other.food_buff_end && *other.food_buff_end > now) character.food_buff_end = other.food_buff_end;
    character.seated = false;
    character.near_campfire = within_reach(other.position, CAMPFIRE_POSITION, CAMPFIRE_REACH);
    character.equipment = other.equipment;
    character.look = other.look;
    character.running = other.running;
    snapshot.characters.emplace(other.key, std::move(character));
  }
  for (const auto& [id, mob] : mobs_) {
    // Dead mobs stay in mobs_ while their respawn time runs, but clients don't see them.
    if (mob.alive()) snapshot.mobs.emplace(id, mob.shown);
  }
  for (const auto& [id, npc] : npcs_)
    snapshot.npcs.emplace(id, npc);
  for (const auto& [id, corpse] : corpses_)
    snapshot.corpses.emplace(id, corpse.shown);
  for (const auto& [tile, remaining] : depleted_)
    snapshot.depleted_nodes.push_back(shared::DepletedNode{tile.first, tile.second, remaining});
  snapshot.houses_rev = houses_rev_;
  snapshot.chest_rev = chest_.rev;
  return snapshot;
}

// Building a snapshot also records it as sent, so the caller has to deliver each result: chest or
// house contents left undelivered are not repeated until their revision changes again.
std::vector<std::pair<uint64_t, shared::WorldSnapshot>> World::next_snapshots() {
  std::vector<std::pair<uint64_t, shared::WorldSnapshot>> snapshots;
  snapshots.reserve(players_.size());
  const shared::WorldSnapshot common = shared_part();
  for (auto& [connection, player] : players_) {
    shared::WorldSnapshot snapshot = common;
    snapshot.full = !player.sent_full;
    if (snapshot.full) snapshot.chat_log = chat_log_;
    // If the player last got revision 1 and the chest is now at 2, the contents go along and 2 is
    // recorded below; the following snapshot leaves them out unless the chest changes again.
    if (snapshot.full || player.chest_rev_sent != chest_.rev) snapshot.chest = chest_.contents;
    if (snapshot.full || player.houses_rev_sent != houses_rev_) snapshot.houses = house_list();
    snapshot.move_run_speed = player.run_speed;
    snapshot.move_walk_speed = player.walk_speed;
    player.sent_full = true;
    player.chest_rev_sent = chest_.rev;
    player.houses_rev_sent = houses_rev_;
    snapshots.emplace_back(connection, std::move(snapshot));
  }
  return snapshots;
}

shared::ChatEntry World::add_chat(std::string sender, std::string text) {
  shared::ChatEntry entry{std::move(sender), std::move(text), static_cast<int64_t>(std::floor(clock_.now()))};
  chat_log_.push_back(entry);
  // The 101st entry pushes out the oldest, so a newcomer's full snapshot carries at most 100.
  if (chat_log_.size() > CHAT_KEPT) chat_log_.erase(chat_log_.begin());
  return entry;
}

// Players are indexed by connection, so this scans them all. The comparison is exact: the key must
// already be lower-cased, as enter() builds it.
std::optional<uint64_t> World::connection_of(std::string_view key) const {
  for (const auto& [connection, player] : players_) {
    if (player.key == key) return connection;
  }
  return std::nullopt;
}

uint32_t World::add_corpse(Corpse corpse) {
  // The id given here replaces any the corpse came with, keeping the map key and the shown id
  // equal.
  const uint32_t id = next_corpse_id_++;
  corpse.shown.id = id;
  corpses_.emplace(id, std::move(corpse));
  return id;
}

// The footprint depends on the facing as well as the kind. The result points into a vector, so
// don't hold it across adding or removing houses.
House* World::house_at(int32_t tx, int32_t ty) {
  for (House& house : houses_) {
    const shared::HouseSize size = shared::house_size(house.shown.kind, house.shown.facing);
    if (shared::house_footprint_contains(house.shown.tx, house.shown.ty, size.w, size.h, tx, ty))
      return &house;
  }
  return nullptr;
}

std::vector<shared::HouseSnapshot> World::house_list() const {
  std::vector<shared::HouseSnapshot> list;
  list.reserve(houses_.size());
  // Copies just the shown part; a house's chest and coins stay on the server.
  for (const House& house : houses_)
    list.push_back(house.shown);
  return list;
}

// NPCs are added in the constructor alone, so the pointer stays good as long as the world does. An
// unknown id gives null.
const shared::NpcSnapshot* World::npc(std::string_view id) const {
  const auto found = npcs_.find(id);
  return found == npcs_.end() ? nullptr : &found->second;
}

}  // namespace testserver
