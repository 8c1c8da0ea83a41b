#pragma once
// The process-wide resources through which the server's answers reach the rest of the client. The dispatcher
// writes them; screens, HUD, world and panels read them every frame and redraw when a change counter or the
// content changed. Every `revision` is raised by exactly one whenever its writer replaces the content.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "client/app/app_state.hpp"
#include "shared/equipment.hpp"
#include "shared/inventory.hpp"
#include "shared/kinds.hpp"
#include "shared/map.hpp"
#include "shared/records.hpp"
#include "shared/snapshot.hpp"

namespace client {

struct TileHash {
  std::size_t operator()(const shared::TileCoord& tile) const {
    const auto bits =
        (static_cast<uint64_t>(static_cast<uint32_t>(tile.x)) << 32) | static_cast<uint32_t>(tile.y);
    return std::hash<uint64_t>{}(bits);
  }
};

// Connection and account state of the menu screens.
struct Session {
  std::string server_addr;  // host:port chosen on the Join Server screen
  std::string account_name;
  std::string character_name;  // the selected character
  std::vector<shared::CharacterSummary> characters;
  std::string notice;  // the one notice line of the menu screens
  std::vector<std::string> unlocked_classes;
  std::string create_class;      // the choice being made on the create-character screen
  shared::CharLook create_look;  // both colours start white
  std::size_t selected = 0;      // row of the character list
  uint64_t revision = 0;
  uint32_t max_characters = 0;
  bool account_creation_open = false;
  bool is_admin = false;
  // LeaveWorld went out: what the left world sent before the server saw it (a snapshot, a chat line) is
  // still on its way and is dropped until a character is selected again.
  bool left_world = false;

  // The own character's key in the world snapshot: "{account}:{character}", both lower-cased per code point.
  std::string char_key() const;
};

struct WorldState {
  shared::WorldSnapshot snapshot;  // the latest one, as merged by the dispatcher
  uint64_t revision = 0;
  bool received = false;
};

// The player's own data. `changed` is set by the dispatcher on every player-data message and cleared by the
// HUD once it has rebuilt its windows.
struct PlayerData {
  shared::Stats stats;
  std::optional<shared::Inventory> inventory;  // none until the server first sends one
  shared::EquipmentMap equipment;
  int64_t coins = 0;
  bool changed = false;
};

struct CurrentTarget {
  std::string target_id;
  shared::TargetType target_type = shared::TargetType::None;
};

// Depleted resource-node tiles, rebuilt from each world snapshot.
struct DepletedNodes {
  std::unordered_set<shared::TileCoord, TileHash> tiles;
};

struct GatherProgress {
  struct Running {
    std::chrono::nanoseconds started{0};  // the app's elapsed time when the server said it began
    int32_t tx = 0;
    int32_t ty = 0;
    float duration_secs = 0.0f;
  };
  std::optional<Running> running;  // none while nothing is gathered
};

// The state the Settings screen returns to.
struct SettingsReturn {
  AppState state = AppState::Intro;
};

struct VendorShop {
  std::string npc_id;
  std::vector<shared::StockEntry> stock;
  std::vector<shared::BuybackEntry> buyback;
  uint64_t revision = 0;
};

struct AdminAccounts {
  std::vector<shared::AdminAccountInfo> accounts;
  uint64_t revision = 0;
};

// The house selected in the world for the house panel.
struct SelectedHouse {
  std::optional<shared::TileCoord> tile;
};

struct CorpseLootState {
  std::vector<shared::ItemStack> items;
  std::optional<uint32_t> corpse_id;
  int64_t coins = 0;
  uint64_t revision = 0;
};

struct HouseChestState {
  std::optional<shared::Inventory> items;  // none until the first chest answer
  int64_t coins = 0;
  uint64_t revision = 0;
  std::optional<shared::TileCoord> tile;  // the open chest's house
};

}  // namespace client
