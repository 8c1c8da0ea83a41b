#pragma once
// The markers of the HUD's node tree, by which the HUD's systems find the nodes they show, hide, resize and
// retext. The tree itself is built once on entering the game (setup.hpp).

#include <cstdint>

// The held item, the tooltip and the item slots have their markers with the slot widgets.
#include "client/ui/hud/slots/slot_markers.hpp"

namespace client {

// The node under which the floating world labels are placed; a root of its own, behind the rest of the UI.
struct WorldLabelLayer {};
struct HudRoot {};

struct PlayerPlateText {};
struct PlayerHpBar {};
struct PlayerXpBar {};
struct BuffIconBread {};
struct PlayerBuffText {};
struct BuffIconCampfire {};

struct TargetPlate {};
struct TargetPlateText {};
struct TargetHpBarBg {};
struct TargetHpBar {};

struct FpsText {};

struct ChatBox {};
struct ChatLogText {};
struct ChatScrollTrack {};
struct ChatScrollThumb {};
struct ChatBar {};
// The text node inside the chat bar.
struct ChatInputText {};
// One line of the chat log.
struct ChatLine {};

struct GatherBar {};
struct GatherBarFill {};
struct GatherBarLabel {};

struct TuningOpenButton {};
struct AdminOpenButton {};

inline constexpr uint8_t CIRCLE_INVENTORY = 0;
inline constexpr uint8_t CIRCLE_CHARACTER = 1;

// One of the two round buttons at the bottom right: the inventory or the character window.
struct CircleButton {
  uint8_t which = CIRCLE_INVENTORY;
};

}  // namespace client
