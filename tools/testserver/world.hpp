#pragma once
// The live world of the test server: players walking the island, a few mobs and NPCs standing still, the
// trade chest and the chat. Snapshots follow the client's merge rules: the first one a player gets is full;
// later ones leave out the chat, the houses and the chest, and carry the chest again only after it changed.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/equipment.hpp"
#include "shared/inventory.hpp"
#include "shared/proto.hpp"
#include "tools/testserver/accounts.hpp"
#include "tools/testserver/clock.hpp"

namespace testserver {

inline constexpr float RUN_SPEED = 6.0f;
inline constexpr float WALK_SPEED = 3.0f;
inline constexpr size_t CHAT_KEPT = 100;
// Where every character enters the world: on the path patch beside the trade chest.
inline constexpr shared::Vec2 SPAWN_POSITION{158.5f, 499.5f};
inline constexpr shared::Vec2 TRADE_CHEST_POSITION{162.5f, 502.5f};
inline constexpr char VENDOR_ID[] = "vendor_weapons";
inline constexpr int32_t STRENGTH = 10;
inline constexpr int32_t VITALITY = 10;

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
  std::optional<double> food_buff_end;  // UNIX seconds
  // The stacks this player sold, by vendor id, newest first; kept for this stay only.
  std::map<std::string, std::vector<shared::BuybackEntry>, std::less<>> buyback;
  bool sent_full = false;       // the next snapshot for this player may be a partial one
  uint64_t chest_rev_sent = 0;  // the chest revision whose contents this player last got
};

// The one chest every player shares; `rev` grows with every change of its contents.
struct TradeChest {
  shared::ChestSnapshot contents;
  uint64_t rev = 1;
};

// What the server answers the one player who asked.
using Answers = std::vector<shared::ServerMessage>;

class World {
 public:
  World();

  // The character enters the world for this connection, carrying what it kept from its last stay. The
  // caller takes out whatever the connection had in the world before.
  Player& enter(uint64_t connection, const Account& account, const Character& character);
  // The player that left, so that the caller can keep what it carries.
  std::optional<Player> leave(uint64_t connection);
  Player* find(uint64_t connection);
  const std::map<uint64_t, Player>& players() const { return players_; }

  // Any direction is taken as its unit vector; zero, tiny or non-finite ones stop the player.
  void set_direction(uint64_t connection, shared::Vec2 direction);
  // Moves every player by its speed; a step that would end on water is tried along each axis alone.
  void step(float seconds);

  // The next snapshot for each player in the world: full the first time, partial afterwards.
  std::vector<std::pair<uint64_t, shared::WorldSnapshot>> next_snapshots();
  shared::ChatEntry add_chat(std::string sender, std::string text);

  const shared::NpcSnapshot* npc(std::string_view id) const;
  TradeChest& trade_chest() { return chest_; }
  const TradeChest& trade_chest() const { return chest_; }
  GameClock& clock() { return clock_; }
  double now() const { return clock_.now(); }

 private:
  shared::WorldSnapshot shared_part() const;

  std::map<uint64_t, Player> players_;
  std::vector<shared::ChatEntry> chat_log_;
  std::map<uint32_t, shared::MobSnapshot> mobs_;
  std::map<std::string, shared::NpcSnapshot, std::less<>> npcs_;
  TradeChest chest_;
  GameClock clock_;
};

shared::Stats stats_of(const Player& player);
shared::ServerMessage player_data(const Player& player);

}  // namespace testserver
