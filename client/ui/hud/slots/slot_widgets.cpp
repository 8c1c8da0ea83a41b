/*
 * Turns inventory, chest and equipment data into marked widgets, and builds the coin buttons.
 * Slots and tiles start from spawn_slot_frame and get their marker before their contents are
 * looked at, so empty ones can be found as well. For equipment, shown_item first decides which
 * name a tile stands for, and equip_tile then draws the icon, the ghost or a letter.
 */
#include "client/ui/hud/slots/slot_widgets.hpp"

#include <string_view>
#include <utility>

#include "client/ui/hud/slots/slot_look.hpp"
#include "client/ui/hud/slots/slot_markers.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"
#include "shared/items.hpp"

namespace client {

namespace {

using engine::Val;

inline constexpr glm::vec4 COIN_BUTTON_BACKGROUND{0.25f, 0.28f, 0.30f, 1.0f};

// The item a tile shows, and whether it is only the shadow of a two-handed weapon held in the main hand.
struct ShownItem {
  // A view, not a copy: use it while the equipment map is at hand. equip_tile copies it for the
  // tooltip.
  std::string_view name;
  bool ghost = false;
};

// The slot's own entry wins, so an item in the off hand suppresses the ghost. Otherwise only the
// off hand looks further, to the main hand: with a two-handed weapon there, the off hand yields
// that weapon's name with ghost set; with a one-handed or unknown one, nothing.
std::optional<ShownItem> shown_item(shared::EquipSlot slot, const shared::EquipmentMap& equipment) {
  const auto entry = equipment.find(shared::equip_slot_key(slot));
  // The name isn't checked against the catalogue here; equip_tile does that and falls back to the
  // letter.
  if (entry != equipment.end()) return ShownItem{.name = entry->second.view(), .ghost = false};
  if (slot != shared::EquipSlot::OffHand) return std::nullopt;
  const auto main_hand = equipment.find(shared::equip_slot_key(shared::EquipSlot::MainHand));
  if (main_hand == equipment.end()) return std::nullopt;
  const shared::ItemDef* weapon = shared::item_by_name(main_hand->second.view());
  if (!weapon || !weapon->two_handed) return std::nullopt;
  return ShownItem{.name = main_hand->second.view(), .ghost = true};
}

}  // namespace

void spawn_inv_slot(engine::Deferred& commands, engine::Entity parent, std::size_t index,
                    const std::optional<shared::ItemStack>& stack) {
  const engine::Entity slot = spawn_slot_frame(commands, parent);
  commands.insert(slot, InvSlot{index});
  if (stack) fill_stack_slot(commands, slot, stack->name, stack->amount);
}

void spawn_chest_slot(engine::Deferred& commands, engine::Entity parent, std::size_t index,
                      const std::optional<shared::ItemStack>& stack) {
  const engine::Entity slot = spawn_slot_frame(commands, parent);
  commands.insert(slot, ChestSlot{index});
  if (stack) fill_stack_slot(commands, slot, stack->name, stack->amount);
}

void equip_tile(engine::Deferred& commands, engine::Entity parent, shared::EquipSlot slot,
                const shared::EquipmentMap& equipment) {
  const engine::Entity tile = spawn_slot_frame(commands, parent);
  commands.insert(tile, EquipSlotButton{slot});
  const std::optional<ShownItem> shown = shown_item(slot, equipment);
  // No entry and an unknown name both end as null, so the two cases share the letter below.
  const shared::ItemDef* item = shown ? shared::item_by_name(shown->name) : nullptr;
  if (item) {
    // A ghost gets the main-hand weapon's tooltip too, while the tile's button marker still says
    // off hand.
    commands.insert(tile, TooltipItem{.name = std::string(shown->name), .footer = {}});
    // Only the alpha differs from UNTINTED: the ghost keeps its colours at 0.35 opacity.
    const glm::vec4 tint = shown->ghost ? glm::vec4{1.0f, 1.0f, 1.0f, GHOST_OPACITY} : UNTINTED;
    spawn_item_icon(commands, tile, *item, TILE_ICON_EDGE, tint);
    return;
  }
  const std::string_view label = shared::equip_slot_display(slot);
  // Asking for one character is also valid on an empty name and then gives empty text.
  spawn_hud_text(commands, tile, std::string(label.substr(0, 1)), COUNT_FONT_SIZE, TILE_LETTER_OPACITY);
}

void equip_column(engine::Deferred& commands, engine::Entity parent,
                  const std::array<shared::EquipSlot, 5>& slots, const shared::EquipmentMap& equipment) {
  engine::UiNode node;
  node.flex_direction = engine::FlexDirection::Column;
  // The tiles are stacked, so the gap is the one between rows.
  node.row_gap = Val::px(3.0f);
  const engine::Entity column = commands.spawn_child(parent, node);
  for (const shared::EquipSlot slot : slots)
    equip_tile(commands, column, slot, equipment);
}

void coin_button_impl(engine::Deferred& commands, engine::Entity parent, bool deposit, std::string label,
                      int64_t amount, bool house) {
  engine::UiNode node;
  // No width or height is set; the button's size follows its label plus 7 px at the sides and 2 px
  // above and below.
  node.padding = engine::UiRect::px(7.0f, 7.0f, 2.0f, 2.0f);
  node.border = engine::UiRect::all(Val::px(1.0f));
  node.align_items = engine::AlignItems::Center;
  node.justify_content = engine::JustifyContent::Center;
  const engine::Entity button =
      commands.spawn_child(parent, engine::PointerState::None, node, engine::BorderColor{SLOT_BORDER_COLOUR},
                           engine::BorderRadius::all(4.0f), engine::BackgroundColor{COIN_BUTTON_BACKGROUND});
  // A button gets exactly one of the two markers. They have the same fields, so the type alone
  // tells which chest a click is for.
  if (house) {
    commands.insert(button, HouseChestCoinButton{.amount = amount, .deposit = deposit});
  } else {
    // The amount is stored as given: for "All" it is INT64_MAX, so code that reads it must limit
    // it before adding to it.
    commands.insert(button, ChestCoinButton{.amount = amount, .deposit = deposit});
  }
  spawn_hud_text(commands, button, std::move(label), 11.0f, 1.0f);
}

}  // namespace client
