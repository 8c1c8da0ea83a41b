#pragma once
// The live world of the test server: players walking and fighting, mobs wandering near their homes, NPCs,
// corpses, used-up resource tiles, houses, the trade chest and the chat. Snapshots follow the client's merge
// rules: the first one a player gets is full; later ones leave out the chat, and carry the houses and the
// chest again only after they changed. One seeded generator draws every random number, so the same seed and
// the same requests and ticks give the same snapshots.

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
inline constexpr shared::Vec2 CAMPFIRE_POSITION{160.0f, 498.0f};

struct Outgoing {
  uint64_t connection = 0;
  shared::ServerMessage message;
};

using Outbox = std::vector<Outgoing>;

// A resource tile being worked.
struct Gathering {
  int32_t tx = 0;
  int32_t ty = 0;
  float remaining = 0.0f;  // seconds
};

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
  uint32_t xp = 0;  // towards the next level
  int32_t health = 0;
  std::optional<double> food_buff_end;  // UNIX seconds
  int32_t food_heal = 0;                // per second while the buff lasts
  float heal_wait = 0.0f;
  shared::TargetType target_type = shared::TargetType::None;
  std::string target_id;
  bool auto_attack = false;
  float swing_wait = 0.0f;
  std::optional<Gathering> gathering;
  // The stacks this player sold, by vendor id, newest first; kept for this stay only.
  std::map<std::string, std::vector<shared::BuybackEntry>, std::less<>> buyback;
  bool sent_full = false;        // the next snapshot for this player may be a partial one
  uint64_t chest_rev_sent = 0;   // the chest revision whose contents this player last got
  uint64_t houses_rev_sent = 0;  // likewise for the houses
};

// The one chest every player shares; `rev` grows with every change of its contents.
struct TradeChest {
  shared::ChestSnapshot contents;
  uint64_t rev = 1;
};

struct Mob {
  shared::MobSnapshot shown;
  shared::Vec2 home;
  shared::Vec2 heading;  // where it wanders to
  float rest = 0.0f;     // seconds before it picks a new place
  int32_t experience = 0;
  float respawn_in = 0.0f;      // dead while above 0
  std::optional<uint64_t> foe;  // the connection of the player it fights back
  float swing_wait = 0.0f;
  bool alive() const { return respawn_in <= 0.0f; }
};

struct Corpse {
  shared::CorpseSnapshot shown;
  float remaining = 0.0f;  // seconds
};

struct House {
  shared::HouseSnapshot shown;
  shared::Inventory chest;
  int64_t coins = 0;
};

// What the server answers the one player who asked.
using Answers = std::vector<shared::ServerMessage>;

class World {
 public:
  explicit World(uint64_t seed = 0);

  // The character enters the world for this connection, carrying what it kept from its last stay. The
  // caller takes out whatever the connection had in the world before.
  Player& enter(uint64_t connection, const Account& account, const Character& character);
  // The player that left, so that the caller can keep what it carries.
  std::optional<Player> leave(uint64_t connection);
  Player* find(uint64_t connection);
  const std::map<uint64_t, Player>& players() const { return players_; }
  std::map<uint64_t, Player>& players() { return players_; }

  // Any direction is taken as its unit vector; zero, tiny or non-finite ones stop the player.
  void set_direction(uint64_t connection, shared::Vec2 direction);
  // Moves every player by its speed; a step that would end on water is tried along each axis alone.
  void step(float seconds);

  // A connection's player by character key.
  std::optional<uint64_t> connection_of(std::string_view key) const;

  // The next snapshot for each player in the world: full the first time, partial afterwards.
  std::vector<std::pair<uint64_t, shared::WorldSnapshot>> next_snapshots();
  shared::ChatEntry add_chat(std::string sender, std::string text);

  const shared::NpcSnapshot* npc(std::string_view id) const;
  const std::map<std::string, shared::NpcSnapshot, std::less<>>& npcs() const { return npcs_; }
  TradeChest& trade_chest() { return chest_; }
  const TradeChest& trade_chest() const { return chest_; }
  GameClock& clock() { return clock_; }
  double now() const { return clock_.now(); }
  uint64_t& random() { return random_; }

  std::map<uint32_t, Mob>& mobs() { return mobs_; }
  std::map<uint32_t, Corpse>& corpses() { return corpses_; }
  uint32_t add_corpse(Corpse corpse);
  // Resource tiles used up for now, with their seconds left.
  std::map<std::pair<int32_t, int32_t>, float>& depleted() { return depleted_; }
  std::vector<House>& houses() { return houses_; }
  const std::vector<House>& houses() const { return houses_; }
  // The house whose footprint holds the tile.
  House* house_at(int32_t tx, int32_t ty);
  std::vector<shared::HouseSnapshot> house_list() const;
  void houses_changed() { ++houses_rev_; }

 private:
  shared::WorldSnapshot shared_part() const;

  std::map<uint64_t, Player> players_;
  std::vector<shared::ChatEntry> chat_log_;
  std::map<uint32_t, Mob> mobs_;
  std::map<uint32_t, Corpse> corpses_;
  uint32_t next_corpse_id_ = 1;
  std::map<std::pair<int32_t, int32_t>, float> depleted_;
  std::vector<House> houses_;
  uint64_t houses_rev_ = 1;
  uint64_t random_ = 0;
  std::map<std::string, shared::NpcSnapshot, std::less<>> npcs_;
  TradeChest chest_;
  GameClock clock_;
};

// Whether the point's tile is anything but water.
bool on_land(float x, float y);
shared::Stats stats_of(const Player& player);
int32_t max_health_of(const Player& player);
shared::ServerMessage player_data(const Player& player);

}  // namespace testserver
