/*
 * Spawns the pieces from which the item windows build their slots: frame, icon, corner number, row
 * and plain text. A window first spawns a frame, puts its own marker on it and then has
 * fill_stack_slot add tooltip, icon and count, or adds these itself when it needs other corner
 * texts. The functions keep no state; whatever a slot shows is held by the components and child
 * nodes queued on the commands.
 */
#include "client/ui/hud/slots/slot_look.hpp"

#include <fmt/format.h>

#include <utility>

#include "client/theme/icon_path.hpp"
#include "client/ui/hud/slots/slot_markers.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"

namespace client {

using engine::Val;

engine::Entity spawn_slot_frame(engine::Deferred& commands, engine::Entity parent) {
  engine::UiNode node;
  node.width = Val::px(SLOT_EDGE);
  node.height = Val::px(SLOT_EDGE);
  node.border = engine::UiRect::all(Val::px(SLOT_BORDER_WIDTH));
  // Centring on both axes places the icon without margins: a 30 px icon in the 40 px frame has 5
  // px on each side.
  node.align_items = engine::AlignItems::Center;
  node.justify_content = engine::JustifyContent::Center;
  return commands.spawn_child(parent, engine::PointerState::None, node,
                              engine::BackgroundColor{SLOT_BACKGROUND},
                              engine::BorderColor{SLOT_BORDER_COLOUR});
}

void spawn_icon_image(engine::Deferred& commands, engine::Entity parent, std::string_view image_name,
                      float edge, glm::vec4 tint) {
  engine::UiNode node;
  node.width = Val::px(edge);
  node.height = Val::px(edge);
  // The node begins with the default image, and IconPath names the picture that is to replace it.
  commands.spawn_child(parent, node, engine::UiImage{.image = engine::default_image, .tint = tint},
                       IconPath{item_icon_path(image_name)});
}

void spawn_item_icon(engine::Deferred& commands, engine::Entity parent, const shared::ItemDef& item,
                     float edge, glm::vec4 tint) {
  spawn_icon_image(commands, parent, item.image, edge, tint);
}

void spawn_corner_text(engine::Deferred& commands, engine::Entity slot, std::string text, float font_size,
                       float alpha, Corner corner) {
  engine::UiNode node;
  // Absolute placement takes the text out of the frame's flow; otherwise it would share the space
  // with the icon and push it off centre.
  node.position_type = engine::PositionType::Absolute;
  // Just one side is set, so the text grows inward from its corner as the number gets longer.
  if (corner == Corner::BottomLeft) {
    node.left = Val::px(CORNER_INSET);
  } else {
    node.right = Val::px(CORNER_INSET);
  }
  node.bottom = Val::px(0.0f);
  commands.spawn_child(
      slot, node, engine::UiText{.text = std::move(text), .font_size = font_size, .color = hud_text(alpha)});
}

void fill_stack_slot(engine::Deferred& commands, engine::Entity slot, std::string_view name, int32_t amount) {
  const shared::ItemDef* item = shared::item_by_name(name);
  // Leaves before anything is added, so an unknown name looks like an empty slot whatever its
  // amount.
  if (!item) return;
  // The marker owns a copy of the name, as the view is only good for as long as the caller's
  // string.
  commands.insert(slot, TooltipItem{.name = std::string(name), .footer = {}});
  spawn_item_icon(commands, slot, *item, SLOT_ICON_EDGE);
  // An amount of 1 shows the icon alone, and so does zero or less.
  if (amount >= 2)
    spawn_corner_text(commands, slot, fmt::format("{}", amount), COUNT_FONT_SIZE, 1.0f, Corner::BottomRight);
}

engine::Entity spawn_row(engine::Deferred& commands, engine::Entity parent, float gap) {
  engine::UiNode node;
  node.flex_direction = engine::FlexDirection::Row;
  node.column_gap = Val::px(gap);
  return commands.spawn_child(parent, node);
}

engine::Entity spawn_hud_text(engine::Deferred& commands, engine::Entity parent, std::string text,
                              float font_size, float alpha) {
  return commands.spawn_child(
      parent, engine::UiNode{},
      engine::UiText{.text = std::move(text), .font_size = font_size, .color = hud_text(alpha)});
}

}  // namespace client
