#pragma once
// The live world of the test server: players walking the island, a few mobs and NPCs standing still, the
// trade chest and the chat. Snapshots follow the client's merge rules: the first one a player gets is full,
// later ones leave out houses, chest and chat, whose revisions stay unchanged.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shared/equipment.hpp"
#include "shared/inventory.hpp"
#include "shared/proto.hpp"
#include "tools/testserver/accounts.hpp"

namespace testserver {

inline constexpr float RUN_SPEED = 6.0f;
inline constexpr float WALK_SPEED = 3.0f;
inline constexpr size_t CHAT_KEPT = 100;
inline constexpr int64_t STARTING_COINS = 250;
// Where every character enters the world: on the path patch beside the trade chest.
inline constexpr shared::Vec2 SPAWN_POSITION{158.5f, 499.5f};
inline constexpr char VENDOR_ID[] = "vendor_weapons";

struct Player {
  std::string key;  // "account:character", both lower-cased
  std::string account;
  std::string name;
  std::string class_name;
  uint32_t level = 1;
  shared::CharLook look;
  shared::Vec2 position = SPAWN_POSITION;
  shared::Vec2 direction{0.0f, 0.0f};
  float facing = 0.0f;
  bool running = true;
  float run_speed = RUN_SPEED;
  float walk_speed = WALK_SPEED;
  shared::Inventory inventory;
  shared::EquipmentMap equipment;
  int64_t coins = STARTING_COINS;
  bool sent_full = false;  // the next snapshot for this player may be a partial one
};

class World {
 public:
  World();

  // The character enters the world for this connection, replacing whatever it had there before.
  Player& enter(uint64_t connection, const Account& account, const Character& character);
  void leave(uint64_t connection);
  Player* find(uint64_t connection);
  const std::map<uint64_t, Player>& players() const { return players_; }

  // Any direction is taken as its unit vector; zero, tiny or non-finite ones stop the player.
  void set_direction(uint64_t connection, shared::Vec2 direction);
  // Moves every player by its speed; a step that would end on water is tried along each axis alone.
  void step(float seconds);

  // The next snapshot for each player in the world: full the first time, partial afterwards.
  std::vector<std::pair<uint64_t, shared::WorldSnapshot>> next_snapshots();
  shared::ChatEntry add_chat(std::string sender, std::string text);

  std::optional<shared::ServerMessage> vendor_stock(const std::string& npc_id) const;

 private:
  shared::WorldSnapshot snapshot_for(const Player& player) const;

  std::map<uint64_t, Player> players_;
  std::vector<shared::ChatEntry> chat_log_;
  std::map<uint32_t, shared::MobSnapshot> mobs_;
  std::map<std::string, shared::NpcSnapshot> npcs_;
  shared::ChestSnapshot chest_;
};

shared::Inventory starting_inventory();
shared::ServerMessage player_data(const Player& player);
int64_t unix_seconds();

}  // namespace testserver
