#include "tools/testserver/world.hpp"

#include <chrono>
#include <cmath>

#include "shared/items.hpp"
#include "shared/map.hpp"
#include "shared/prices.hpp"

namespace testserver {

namespace {

constexpr uint64_t HOUSES_REV = 1;
constexpr uint64_t CHEST_REV = 1;
constexpr uint64_t INVENTORY_SLOTS = 24;
constexpr uint64_t INVENTORY_ROW = 6;
constexpr int32_t STRENGTH = 10;
constexpr int32_t VITALITY = 10;

struct MobPlace {
  uint32_t id;
  const char* name;
  shared::MobKind kind;
  shared::Vec2 position;
  int32_t level;
};

constexpr MobPlace MOB_PLACES[] = {
    {1, "Skeleton", shared::MobKind::Skeleton, {150.5f, 485.5f}, 1},
    {2, "Goblin", shared::MobKind::Goblin, {168.5f, 486.5f}, 2},
    {3, "Orc", shared::MobKind::Orc, {140.5f, 476.5f}, 3},
};

struct NpcPlace {
  const char* id;
  const char* name;
  shared::Vec2 position;
  bool has_shop;
};

constexpr NpcPlace NPC_PLACES[] = {
    {VENDOR_ID, "Weapon Vendor", {157.5f, 494.5f}, true},
    {"quessel", "Quessel", {163.5f, 494.5f}, false},
    {"brakenholt", "Brakenholt", {156.5f, 501.5f}, false},
};

constexpr const char* VENDOR_GOODS[] = {"Bread",     "Cheese",   "Axe_01",    "Pickaxe_01",    "Sword_04",
                                        "Dagger_04", "Staff_04", "Shield_04", "Cloth_Chest_04"};

bool on_land(float x, float y) {
  return shared::tile_kind(static_cast<int32_t>(std::floor(x)), static_cast<int32_t>(std::floor(y))) !=
         shared::TileKind::Water;
}

}  // namespace

int64_t unix_seconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

shared::Inventory starting_inventory() {
  shared::Inventory inventory = shared::Inventory::make(INVENTORY_SLOTS, INVENTORY_ROW);
  inventory.add_item("Bread", 5);
  inventory.add_item("House_Deed", 1);
  inventory.add_item("Axe_01", 1);
  return inventory;
}

shared::ServerMessage player_data(const Player& player) {
  shared::server_message::PlayerData data;
  data.inventory = player.inventory;
  data.equipment = player.equipment;
  data.stats = shared::stats_for(STRENGTH, VITALITY, player.equipment);
  data.coins = player.coins;
  return data;
}

World::World() {
  for (const MobPlace& place : MOB_PLACES) {
    shared::MobSnapshot mob;
    mob.id = place.id;
    mob.name = place.name;
    mob.kind = place.kind;
    mob.position = place.position;
    mob.health = 20 * place.level;
    mob.max_health = 20 * place.level;
    mob.level = place.level;
    mobs_.emplace(place.id, std::move(mob));
  }
  for (const NpcPlace& place : NPC_PLACES) {
    shared::NpcSnapshot npc;
    npc.id = place.id;
    npc.name = place.name;
    npc.level = 10;
    npc.position = place.position;
    npc.has_shop = place.has_shop;
    npcs_.emplace(place.id, std::move(npc));
  }
  chest_.position = shared::Vec2{162.5f, 502.5f};
  chest_.items = shared::Inventory::make(30, 6);
  chest_.coins = 0;
}

Player& World::enter(uint64_t connection, const Account& account, const Character& character) {
  Player player;
  player.key = ascii_lower(account.name) + ":" + ascii_lower(character.name);
  player.account = account.name;
  player.name = character.name;
  player.class_name = character.class_name;
  player.level = character.level;
  player.look = character.look;
  player.inventory = starting_inventory();
  player.equipment = character.equipment;
  return players_.insert_or_assign(connection, std::move(player)).first->second;
}

void World::leave(uint64_t connection) {
  players_.erase(connection);
}

Player* World::find(uint64_t connection) {
  const auto found = players_.find(connection);
  return found == players_.end() ? nullptr : &found->second;
}

void World::set_direction(uint64_t connection, shared::Vec2 direction) {
  Player* player = find(connection);
  if (player == nullptr) return;
  const float length = std::hypot(direction.x, direction.y);
  if (!std::isfinite(length) || length < 1e-6f) {
    player->direction = shared::Vec2{0.0f, 0.0f};
    return;
  }
  player->direction = shared::Vec2{direction.x / length, direction.y / length};
  // Models face +Z at yaw 0, so the yaw of a ground direction (x, z) is atan2(x, z).
  player->facing = std::atan2(player->direction.x, player->direction.y);
}

void World::step(float seconds) {
  for (auto& [connection, player] : players_) {
    if (player.direction.x == 0.0f && player.direction.y == 0.0f) continue;
    const float distance = (player.running ? player.run_speed : player.walk_speed) * seconds;
    const float x = player.position.x + player.direction.x * distance;
    const float y = player.position.y + player.direction.y * distance;
    if (on_land(x, y)) {
      player.position = shared::Vec2{x, y};
    } else if (on_land(x, player.position.y)) {
      player.position.x = x;
    } else if (on_land(player.position.x, y)) {
      player.position.y = y;
    }
  }
}

shared::WorldSnapshot World::snapshot_for(const Player& player) const {
  shared::WorldSnapshot snapshot;
  for (const auto& [connection, other] : players_) {
    shared::CharacterSnapshot character;
    character.key = other.key;
    character.account = other.account;
    character.name = other.name;
    character.class_name = other.class_name;
    character.level = other.level;
    character.xp = 0;
    character.position = other.position;
    character.direction = other.direction;
    character.facing = other.facing;
    character.max_health = shared::max_health(VITALITY, other.equipment);
    character.health = character.max_health;
    character.seated = false;
    character.near_campfire = false;
    character.equipment = other.equipment;
    character.look = other.look;
    character.running = other.running;
    snapshot.characters.insert_or_assign(other.key, std::move(character));
  }
  for (const auto& [id, mob] : mobs_)
    snapshot.mobs.emplace(id, mob);
  for (const auto& [id, npc] : npcs_)
    snapshot.npcs.emplace(id, npc);
  snapshot.full = !player.sent_full;
  if (snapshot.full) {
    snapshot.chat_log = chat_log_;
    snapshot.chest = chest_;
  }
  snapshot.houses_rev = HOUSES_REV;
  snapshot.chest_rev = CHEST_REV;
  snapshot.move_run_speed = player.run_speed;
  snapshot.move_walk_speed = player.walk_speed;
  return snapshot;
}

std::vector<std::pair<uint64_t, shared::WorldSnapshot>> World::next_snapshots() {
  std::vector<std::pair<uint64_t, shared::WorldSnapshot>> snapshots;
  snapshots.reserve(players_.size());
  for (auto& [connection, player] : players_) {
    snapshots.emplace_back(connection, snapshot_for(player));
    player.sent_full = true;
  }
  return snapshots;
}

shared::ChatEntry World::add_chat(std::string sender, std::string text) {
  shared::ChatEntry entry{std::move(sender), std::move(text), unix_seconds()};
  chat_log_.push_back(entry);
  if (chat_log_.size() > CHAT_KEPT) chat_log_.erase(chat_log_.begin());
  return entry;
}

std::optional<shared::ServerMessage> World::vendor_stock(const std::string& npc_id) const {
  const auto npc = npcs_.find(npc_id);
  if (npc == npcs_.end() || !npc->second.has_shop) return std::nullopt;
  shared::server_message::VendorStock stock;
  stock.npc_id = npc_id;
  for (const char* name : VENDOR_GOODS) {
    const shared::ItemDef* item = shared::item_by_name(name);
    if (item == nullptr) continue;
    const int64_t price = shared::base_buy_price(name).value_or(shared::vendor_price(*item));
    shared::StockEntry entry;
    entry.item_name = name;
    entry.cost_copper = static_cast<int32_t>(price);
    entry.buyable = true;
    stock.stock.push_back(std::move(entry));
  }
  return stock;
}

}  // namespace testserver
