/*
 * Builds the character window: two columns of equipment tiles with the paperdoll between them, the
 * two weapon tiles centred below, and one line of stats. The tiles come from equip_column and
 * equip_tile, which read the equipment map; this code only decides which slot stands where. The
 * paperdoll node is spawned without a picture of its own and is filled from elsewhere through its
 * marker.
 */
#include <fmt/format.h>

#include <array>
#include <string>

#include "client/ui/hud/slots/slot_look.hpp"
#include "client/ui/hud/slots/slot_markers.hpp"
#include "client/ui/hud/slots/slot_widgets.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"
#include "shared/equipment.hpp"

namespace client {

namespace {

using engine::Val;
using shared::EquipSlot;

// Listed from top to bottom. The two hand slots are in neither column, since the weapon row below
// shows them.
constexpr std::array<EquipSlot, 5> LEFT_COLUMN{EquipSlot::Head, EquipSlot::Neck, EquipSlot::Back,
                                               EquipSlot::Chest, EquipSlot::Wrists};
constexpr std::array<EquipSlot, 5> RIGHT_COLUMN{EquipSlot::Hands, EquipSlot::Legs, EquipSlot::Feet,
                                                EquipSlot::Finger1, EquipSlot::Finger2};
constexpr glm::vec4 PAPERDOLL_BACKGROUND{0.15f, 0.15f, 0.18f, 1.0f};

// The paperdoll systems find this node by its marker and put their render into it.
void spawn_paperdoll_picture(engine::Deferred& commands, engine::Entity parent) {
  engine::UiNode node;
  node.width = Val::px(150.0f);
  node.height = Val::px(200.0f);
  node.border = engine::UiRect::all(Val::px(1.0f));
  // The image starts out default-constructed; the border and background give the place a visible
  // shape by themselves.
  commands.spawn_child(parent, engine::UiImage{}, PaperdollImage{}, engine::PointerState::None, node,
                       engine::BorderColor{SLOT_BORDER_COLOUR},
                       engine::BackgroundColor{PAPERDOLL_BACKGROUND});
}

}  // namespace

void build_player_content(engine::Deferred& commands, engine::Entity content, const PlayerData& player,
                          std::optional<int32_t> own_health) {
  const shared::Stats& stats = player.stats;
  // Full health until the snapshot holds the own character; above the maximum it is shown as it is.
  const int32_t health = own_health.value_or(stats.max_health);

  engine::UiNode top;
  top.column_gap = Val::px(3.0f);
  // A column is 5 * 40 + 4 * 3 = 212 px high and the picture 200, so centring leaves 6 px above
  // and below the picture.
  top.align_items = engine::AlignItems::Center;
  const engine::Entity top_row = commands.spawn_child(content, top);
  equip_column(commands, top_row, LEFT_COLUMN, player.equipment);
  spawn_paperdoll_picture(commands, top_row);
  equip_column(commands, top_row, RIGHT_COLUMN, player.equipment);

  engine::UiNode weapons;
  weapons.column_gap = Val::px(3.0f);
  weapons.justify_content = engine::JustifyContent::Center;
  const engine::Entity weapon_row = commands.spawn_child(content, weapons);
  equip_tile(commands, weapon_row, EquipSlot::MainHand, player.equipment);
  // The off hand needs the whole map, not just its own entry, because its tile may show the main
  // hand's weapon.
  equip_tile(commands, weapon_row, EquipSlot::OffHand, player.equipment);

  spawn_hud_text(commands, content,
                 fmt::format("HP: {} / {}   Attack: {}{}   DPS: {:.1f}   Armor: {}", health, stats.max_health,
                             stats.damage, shared::dice_suffix(stats.dice), stats.dps, stats.armor),
                 13.0f, 0.8f);
}

}  // namespace client
