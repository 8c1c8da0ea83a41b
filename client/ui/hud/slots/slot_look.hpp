#pragma once
// How every item slot of the HUD looks, whoever builds it: the 40 x 40 frame, its colours, the icon and the
// numbers in its corners. The shared spawners and the windows that build their own slots both draw from here,
// so that all item windows read alike.

#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <string_view>

#include "engine/ecs/deferred.hpp"
#include "engine/ecs/entity.hpp"
#include "shared/items.hpp"

namespace client {

inline constexpr float SLOT_EDGE = 40.0f;
inline constexpr float SLOT_BORDER_WIDTH = 1.0f;
inline constexpr glm::vec4 SLOT_BACKGROUND{0.08f, 0.08f, 0.10f, 1.0f};
inline constexpr glm::vec4 SLOT_BORDER_COLOUR{0.35f, 0.38f, 0.42f, 1.0f};
inline constexpr float SLOT_ICON_EDGE = 30.0f;  // inventory, chest, vendor and corpse slots
inline constexpr float TILE_ICON_EDGE = 26.0f;  // equipment tiles
inline constexpr float COUNT_FONT_SIZE = 12.0f;
inline constexpr float CORNER_INSET = 2.0f;  // from the slot's side; numbers sit on its bottom edge
inline constexpr glm::vec4 UNTINTED{1.0f, 1.0f, 1.0f, 1.0f};
// The image keys of the coin icons beside a purse's or pot's gold, silver and copper.
inline constexpr std::array<const char*, 3> COIN_ICONS{"GoldCoin", "SilverCoin", "CopperCoin"};

// The HUD's text colour at the opacity of the text's role.
constexpr glm::vec4 hud_text(float alpha) {
  return {0.95f, 0.95f, 0.95f, alpha};
}

enum class Corner : uint8_t { BottomLeft, BottomRight };

// An empty slot frame under `parent`, pickable (it carries a pointer state); the caller adds its marker.
engine::Entity spawn_slot_frame(engine::Deferred& commands, engine::Entity parent);
// The item's icon as a square of `edge` pixels; the picture arrives once its file has loaded.
void spawn_item_icon(engine::Deferred& commands, engine::Entity parent, const shared::ItemDef& item,
                     float edge, glm::vec4 tint = UNTINTED);
// A small number or price laid over the slot's icon, so spawned after it.
void spawn_corner_text(engine::Deferred& commands, engine::Entity slot, std::string text, float font_size,
                       float alpha, Corner corner);
// What a container slot shows of a stack: nothing for a name the catalogue does not know; else the tooltip
// marker, the icon and, from two on, the count at the lower right.
void fill_stack_slot(engine::Deferred& commands, engine::Entity slot, std::string_view name, int32_t amount);
// An image node of `edge` pixels showing the icon of the image key `image_name`.
void spawn_icon_image(engine::Deferred& commands, engine::Entity parent, std::string_view image_name,
                      float edge, glm::vec4 tint = UNTINTED);
// A row of slots or buttons with `gap` pixels between them.
engine::Entity spawn_row(engine::Deferred& commands, engine::Entity parent, float gap);
// A text node with no layout of its own.
engine::Entity spawn_hud_text(engine::Deferred& commands, engine::Entity parent, std::string text,
                              float font_size, float alpha);

}  // namespace client
