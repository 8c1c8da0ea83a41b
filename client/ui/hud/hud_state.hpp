#pragma once
// The HUD's shared resources: which windows and dialogs are open, the held item, the vendor window's
// bookkeeping, the chat lists, the dragged window and the world labels; and the markers many HUD nodes share.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "client/world/entities.hpp"
#include "client/world/input_state.hpp"
#include "engine/ecs/entity.hpp"
#include "shared/equipment.hpp"
#include "shared/inventory.hpp"
#include "shared/map.hpp"
#include "shared/snapshot.hpp"

namespace client {

// Every window and dialog is closed (none or false) by default and again after the HUD is torn down.
struct HudFlags {
  std::optional<std::string> vendor;             // NPC id of the open vendor
  std::optional<uint32_t> corpse;                // corpse whose loot window is open
  std::optional<shared::TileCoord> house_chest;  // house whose chest window is open
  bool inventory = false;
  bool player = false;  // the character window
  bool trade_chest = false;
  bool pause = false;
  bool chat_input = false;
  bool admin = false;
  bool tune = false;
  bool pw_change = false;
  bool demolish_confirm = false;

  friend bool operator==(const HudFlags&, const HudFlags&) = default;
};

enum class HeldOrigin : uint8_t {
  Inventory = 0,
  Equipment = 1,
  TradeChest = 2,
  HouseChest = 3,
  Nothing = 255,
};

// The stack the mouse carries during drag and drop, and where it was taken from.
struct HeldItem {
  std::optional<shared::ItemStack> stack;
  HeldOrigin origin = HeldOrigin::Nothing;
  shared::EquipSlot slot{};  // meaningful for the Equipment origin
  std::size_t index = 0;     // slot index within the origin
};

inline constexpr uint8_t VENDOR_TAB_BUY = 0;
inline constexpr uint8_t VENDOR_TAB_SELL = 1;
inline constexpr uint8_t VENDOR_TAB_NEVER_BUILT = 2;

// The vendor window's tab, and the change counters the container windows were last built from.
struct VendorUi {
  std::optional<std::string> vendor;  // NPC id the vendor window was last built for
  uint64_t stock_rev = 0;
  uint64_t corpse_rev = 0;
  uint64_t house_rev = 0;
  uint8_t tab = VENDOR_TAB_BUY;
  uint8_t built_tab = VENDOR_TAB_NEVER_BUILT;
};

// The chat view follows the newest line.
struct ChatPinned {
  bool value = true;
};

// 0 off; the frame-rate overlay gives the other values their meaning.
struct FpsMode {
  uint8_t value = 0;
};

// The window being dragged by its title bar, and where in it the pointer grabbed it (UI pixels).
struct Dragging {
  struct Grab {
    engine::Entity window;
    glm::vec2 offset{0.0f};
  };
  std::optional<Grab> grab;
};

// A HUD node that keeps pointer clicks from reaching the world; it also carries a pointer state.
struct BlocksClicks {};

// Left alone by the hover and press tint.
struct NoFx {};

// The idle background colour of a node whose tint the HUD has taken over.
struct BtnFx {
  glm::vec4 base{0.0f};
};

// The chat lines shown, oldest first.
struct ChatLog {
  std::vector<shared::ChatEntry> entries;
};

// Private lines and server notices, kept apart so that they survive every full snapshot.
struct ChatExtras {
  std::vector<shared::ChatEntry> entries;
};

// The floating label node of each labelled world object.
struct WorldLabels {
  std::unordered_map<EntityId, engine::Entity, EntityIdHash> labels;
};

}  // namespace client
