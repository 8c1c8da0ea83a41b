/*
 * Builds the HUD as one node tree and, on leaving, puts the resources it worked on back to their
 * defaults. Building spawns two roots, a layer for world labels and the HUD root, and then one
 * helper per widget hangs its nodes under the HUD root. Spawning goes through deferred commands,
 * yet each call returns an entity that can serve as a parent at once. Teardown despawns nothing:
 * it restores the scale and clears resources, testing each before writing so that an untouched one
 * is not marked as changed.
 */
#include "client/ui/hud/setup.hpp"

#include <string>
#include <string_view>
#include <utility>

#include "client/theme/icon_path.hpp"
#include "client/ui/hud/hud_scale.hpp"
#include "client/ui/hud/hud_style.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "client/world/entities.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/stacking.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"

namespace client {

namespace {

using engine::Entity;
using engine::Val;

constexpr glm::vec4 HEALTH_BACKGROUND{0.20f, 0.08f, 0.08f, 1.0f};
constexpr glm::vec4 HEALTH_FILL{0.75f, 0.20f, 0.20f, 1.0f};
constexpr glm::vec4 XP_BACKGROUND{0.20f, 0.10f, 0.30f, 1.0f};
constexpr glm::vec4 XP_FILL{0.60f, 0.20f, 0.90f, 1.0f};
constexpr glm::vec4 BUFF_TEXT{0.20f, 0.90f, 0.20f, 1.0f};
constexpr glm::vec4 CHAT_LOG_BACKGROUND{0.05f, 0.05f, 0.08f, 0.55f};
constexpr glm::vec4 SCROLL_TRACK{1.0f, 1.0f, 1.0f, 0.08f};
constexpr glm::vec4 SCROLL_THUMB{1.0f, 1.0f, 1.0f, 0.35f};
constexpr glm::vec4 CHAT_BAR_BACKGROUND{0.15f, 0.15f, 0.18f, 1.0f};
constexpr glm::vec4 PLACEHOLDER_TEXT{0.95f, 0.95f, 0.95f, 0.4f};
constexpr glm::vec4 FPS_TEXT{0.95f, 0.95f, 0.95f, 0.9f};
constexpr glm::vec4 TEXT_SHADOW{0.15f, 0.15f, 0.18f, 0.9f};
constexpr glm::vec4 GATHER_FILL{0.55f, 0.42f, 0.20f, 1.0f};
constexpr glm::vec4 TOOLTIP_BACKGROUND{0.04f, 0.04f, 0.08f, 0.95f};

constexpr int32_t LABEL_LAYER_Z = -10;
constexpr int32_t FLOATING_Z = 50;  // the held item and the tooltip draw above every window

constexpr std::size_t CHAT_MAX_BYTES = 120;
constexpr const char* CHAT_PLACEHOLDER = "Say something...";

// A plate length: the base value under the plate factor, in single precision.
constexpr float k(float base) {
  // The HUD scale cancels the divisor: k(220) is about 186.2 HUD pixels, shown as 186.2 x 1.3 =
  // 242, which is 220 x 1.1. PLATE_FACTOR spells out its own 1.3, so a change of HUD_SCALE has to
  // be made there too.
  return base * PLATE_FACTOR;
}

engine::UiNode absolute() {
  engine::UiNode node;
  node.position_type = engine::PositionType::Absolute;
  return node;
}

engine::UiNode sized(Val width, Val height) {
  engine::UiNode node;
  node.width = width;
  node.height = height;
  return node;
}

engine::UiNode full_width(float height) {
  return sized(Val::percent(100.0f), Val::px(height));
}

engine::UiText text(std::string value, float size, glm::vec4 colour) {
  return engine::UiText{.text = std::move(value), .font_size = size, .color = colour};
}

// A bar's background with its fill, which the plates' systems resize.
template <class Fill>
Entity spawn_bar(engine::Deferred& commands, Entity parent, float height, glm::vec4 background,
                 float fill_percent, glm::vec4 fill) {
  const Entity bar = commands.spawn_child(parent, full_width(height), engine::BackgroundColor{background});
  // The fill is a percentage of the background, so a share can be written straight into its width:
  // 30 of 120 health is 25 percent, whatever the plate's size.
  commands.spawn_child(bar, Fill{}, sized(Val::percent(fill_percent), Val::percent(100.0f)),
                       engine::BackgroundColor{fill});
  // The background goes back to the caller, which may want to mark it as well; the fill is already
  // found by its own marker.
  return bar;
}

template <class Marker>
void spawn_buff_icon(engine::Deferred& commands, Entity row, std::string_view item) {
  engine::UiNode node = sized(Val::px(k(16.0f)), Val::px(k(16.0f)));
  // Hidden and still without a picture. apply_icon_paths does not filter on visibility, so the
  // icon can be loaded before the buff is first shown.
  node.display = engine::Display::None;
  commands.spawn_child(row, Marker{}, node, engine::UiImage{}, IconPath{item_icon_path(item)});
}

// Left and height are used as given, so callers apply k() to the sizes themselves. Distances from
// the screen edge stay plain HUD pixels: the top of 12 shows at 12 x 1.3 = 15.6.
engine::UiNode plate_node(float left, float height) {
  engine::UiNode node = absolute();
  node.left = Val::px(left);
  node.top = Val::px(12.0f);
  node.width = Val::px(k(220.0f));
  node.height = Val::px(height);
  node.padding = engine::UiRect::all(Val::px(k(8.0f)));
  node.flex_direction = engine::FlexDirection::Column;
  node.row_gap = Val::px(k(4.0f));
  return node;
}

void spawn_player_plate(engine::Deferred& commands, Entity root) {
  const Entity plate =
      commands.spawn_child(root, BlocksClicks{}, engine::PointerState::None, plate_node(12.0f, k(70.0f)),
                           engine::BorderRadius::all(k(6.0f)), engine::BackgroundColor{HUD_PANEL_BACKGROUND});
  commands.spawn_child(plate, PlayerPlateText{}, engine::UiNode{}, text("", k(15.0f), HUD_TEXT));
  spawn_bar<PlayerHpBar>(commands, plate, k(10.0f), HEALTH_BACKGROUND, 100.0f, HEALTH_FILL);
  spawn_bar<PlayerXpBar>(commands, plate, k(6.0f), XP_BACKGROUND, 0.0f, XP_FILL);

  engine::UiNode buffs;
  // A fixed height keeps the row's place in the plate even while both icons are hidden and the
  // text is empty.
  buffs.height = Val::px(k(16.0f));
  buffs.column_gap = Val::px(k(4.0f));
  buffs.align_items = engine::AlignItems::Center;
  const Entity row = commands.spawn_child(plate, buffs);
  spawn_buff_icon<BuffIconBread>(commands, row, "Bread");
  commands.spawn_child(row, PlayerBuffText{}, engine::UiNode{}, text("", k(12.0f), BUFF_TEXT));
  spawn_buff_icon<BuffIconCampfire>(commands, row, "Campfire");
}

void spawn_target_plate(engine::Deferred& commands, Entity root) {
  // The offset is the player plate's left edge of 12, its width of k(220) and a gap of 8, about
  // 206.2 in all. If the width in plate_node changes, this sum must follow, or the plates overlap
  // or drift apart.
  engine::UiNode node = plate_node(20.0f + k(220.0f), k(54.0f));
  node.display = engine::Display::None;
  const Entity plate =
      commands.spawn_child(root, TargetPlate{}, BlocksClicks{}, engine::PointerState::None, node,
                           engine::BorderRadius::all(k(6.0f)), engine::BackgroundColor{HUD_PANEL_BACKGROUND});
  commands.spawn_child(plate, TargetPlateText{}, engine::UiNode{}, text("", k(15.0f), HUD_TEXT));
  const Entity bar =
      spawn_bar<TargetHpBar>(commands, plate, k(10.0f), HEALTH_BACKGROUND, 100.0f, HEALTH_FILL);
  // The target's bar gets a second marker on its background, so that the whole bar can be found
  // and not just the fill inside it.
  commands.insert(bar, TargetHpBarBg{});
}

void spawn_chat_box(engine::Deferred& commands, Entity root) {
  engine::UiNode box = absolute();
  box.left = Val::px(12.0f);
  // The chat bar starts at 12 and is 36 high, so it ends at 48, and 54 leaves a gap of 6 above it.
  // The box's width of 428 is the log's 420 plus a strip of 8 for the scroll track.
  box.bottom = Val::px(54.0f);
  box.width = Val::px(428.0f);
  box.height = Val::px(220.0f);
  const Entity chat = commands.spawn_child(root, ChatBox{}, BlocksClicks{}, engine::PointerState::None, box);

  engine::UiNode log = sized(Val::px(420.0f), Val::percent(100.0f));
  log.padding = engine::UiRect::all(Val::px(6.0f));
  log.flex_direction = engine::FlexDirection::Column;
  // Lines are packed against the bottom edge, so a short log sits just above the chat bar and
  // grows upwards.
  log.justify_content = engine::JustifyContent::End;
  log.overflow = engine::Overflow::scroll_y();
  commands.spawn_child(chat, ChatLogText{}, log, engine::ScrollPosition{}, engine::BorderRadius::all(4.0f),
                       engine::BackgroundColor{CHAT_LOG_BACKGROUND});

  engine::UiNode track = absolute();
  // The track hangs from the chat box and not from the log, so it stays put while the lines
  // scroll. At 1 from the right and 5 wide it covers 422 to 427, just clear of the log's edge at
  // 420.
  track.right = Val::px(1.0f);
  track.top = Val::px(4.0f);
  track.bottom = Val::px(4.0f);
  track.width = Val::px(5.0f);
  track.display = engine::Display::None;
  const Entity track_entity = commands.spawn_child(
      chat, ChatScrollTrack{}, track, engine::BorderRadius::all(2.5f), engine::BackgroundColor{SCROLL_TRACK});
  engine::UiNode thumb = absolute();
  thumb.top = Val::px(0.0f);
  thumb.width = Val::percent(100.0f);
  // Only a starting length; the thumb's top and height are both pixels within the track.
  thumb.height = Val::px(20.0f);
  commands.spawn_child(track_entity, ChatScrollThumb{}, thumb, engine::BorderRadius::all(2.5f),
                       engine::BackgroundColor{SCROLL_THUMB});
}

void spawn_held_item(engine::Deferred& commands, Entity root) {
  engine::UiNode node = absolute();
  node.width = Val::px(32.0f);
  node.height = Val::px(32.0f);
  node.display = engine::Display::None;
  // One node serves whatever stack the mouse carries. It is spawned without an icon path, so
  // apply_icon_paths passes over it as it stands.
  commands.spawn_child(root, HeldItemVisual{}, node, engine::GlobalZIndex{FLOATING_Z}, engine::UiImage{});
}

void spawn_chat_bar(engine::Deferred& commands, Entity root) {
  engine::UiNode node = absolute();
  node.left = Val::px(12.0f);
  node.bottom = Val::px(12.0f);
  node.width = Val::px(420.0f);
  node.height = Val::px(36.0f);
  node.padding = engine::UiRect::px(8.0f, 8.0f, 0.0f, 0.0f);
  node.align_items = engine::AlignItems::Center;
  node.display = engine::Display::None;
  // The bar holds the field with the typed value, while the child spawned below holds the text
  // that is drawn; one does not follow the other without a system that copies it.
  TextField field{
      .value = {}, .placeholder = CHAT_PLACEHOLDER, .max_len = CHAT_MAX_BYTES, .kind = TextFieldKind::Free};
  const Entity bar = commands.spawn_child(root, ChatBar{}, BlocksClicks{}, engine::PointerState::None,
                                          std::move(field), node, engine::BorderRadius::all(4.0f),
                                          engine::BackgroundColor{CHAT_BAR_BACKGROUND});
  // Starts with the same placeholder the field names, in the faint colour, so the bar already
  // looks right when it is first shown.
  commands.spawn_child(bar, ChatInputText{}, engine::UiNode{},
                       text(CHAT_PLACEHOLDER, 14.0f, PLACEHOLDER_TEXT));
}

void spawn_circle_button(engine::Deferred& commands, Entity row, uint8_t which, std::string image) {
  // The corner radius of 24 is half of 48, which turns the square into a circle; the two have to
  // change together.
  engine::UiNode node = sized(Val::px(48.0f), Val::px(48.0f));
  node.border = engine::UiRect::all(Val::px(2.0f));
  const Entity button =
      commands.spawn_child(row, CircleButton{which}, BlocksClicks{}, engine::PointerState::None, node,
                           engine::BorderRadius::all(24.0f), engine::BackgroundColor{HUD_BUTTON_BACKGROUND},
                           engine::BorderColor{HUD_FRAME_BORDER});
  engine::UiNode icon = sized(Val::px(26.0f), Val::px(26.0f));
  // The margin centres the icon: 26 plus 9 on both sides is 44, which is 48 less the border of 2
  // on both sides.
  icon.margin = engine::UiRect::all(Val::px(9.0f));
  commands.spawn_child(button, icon, engine::UiImage{}, IconPath{std::move(image)});
}

void spawn_circle_buttons(engine::Deferred& commands, Entity root) {
  engine::UiNode node = absolute();
  node.right = Val::px(16.0f);
  node.bottom = Val::px(16.0f);
  node.column_gap = Val::px(10.0f);
  // Only the buttons block clicks, not the row, so the gap of 10 between them does not keep a
  // click from the world.
  const Entity row = commands.spawn_child(root, node);
  spawn_circle_button(commands, row, CIRCLE_INVENTORY, "textures/gui/BackPack.png");
  spawn_circle_button(commands, row, CIRCLE_CHARACTER, "textures/gui/Chest.png");
}

void spawn_fps_text(engine::Deferred& commands, Entity root) {
  engine::UiNode node = absolute();
  node.left = Val::percent(50.0f);
  node.top = Val::px(8.0f);
  engine::UiText fps = text("", 14.0f, FPS_TEXT);
  fps.shadow = engine::TextShadow{TEXT_SHADOW, {1.5f, 1.5f}};
  commands.spawn_child(root, FpsText{}, node, std::move(fps));
}

template <class Marker>
void spawn_top_button(engine::Deferred& commands, Entity row, std::string caption) {
  engine::UiNode node;
  // No width is set, so the button fits its caption plus padding and border. The row is anchored
  // at the right, so a longer caption makes it grow to the left.
  node.padding = engine::UiRect::px(14.0f, 14.0f, 6.0f, 6.0f);
  node.border = engine::UiRect::all(Val::px(2.0f));
  const Entity button = commands.spawn_child(
      row, Marker{}, BlocksClicks{}, engine::PointerState::None, node, engine::BorderRadius::all(6.0f),
      engine::BackgroundColor{HUD_BUTTON_BACKGROUND}, engine::BorderColor{HUD_FRAME_BORDER});
  commands.spawn_child(button, engine::UiNode{}, text(std::move(caption), 13.0f, HUD_TEXT));
}

void spawn_top_buttons(engine::Deferred& commands, Entity root) {
  engine::UiNode node = absolute();
  node.right = Val::px(16.0f);
  node.top = Val::px(12.0f);
  node.column_gap = Val::px(8.0f);
  const Entity row = commands.spawn_child(root, node);
  spawn_top_button<TuningOpenButton>(commands, row, "Tune");
  // Shown to everyone here; the administrator check hides it from the first frame on.
  spawn_top_button<AdminOpenButton>(commands, row, "Admin");
}

void spawn_gather_bar(engine::Deferred& commands, Entity root) {
  // This row spans the screen only to centre the bar inside it. The bar, not the row, carries the
  // marker and starts hidden, so showing it means changing the GatherBar node.
  engine::UiNode row = absolute();
  row.left = Val::px(0.0f);
  row.right = Val::px(0.0f);
  row.bottom = Val::px(46.0f);
  row.justify_content = engine::JustifyContent::Center;
  const Entity row_entity = commands.spawn_child(root, row);

  engine::UiNode frame = sized(Val::px(280.0f), Val::px(22.0f));
  frame.border = engine::UiRect::all(Val::px(2.0f));
  frame.display = engine::Display::None;
  const Entity bar = commands.spawn_child(row_entity, GatherBar{}, frame, engine::BorderRadius::all(4.0f),
                                          engine::BackgroundColor{HUD_PANEL_BACKGROUND},
                                          engine::BorderColor{HUD_FRAME_BORDER});

  // Fill and label are both absolute, so they lie over each other in the frame instead of side by
  // side. The fill is spawned first and therefore draws beneath the words.
  engine::UiNode fill = absolute();
  fill.left = Val::px(0.0f);
  fill.top = Val::px(0.0f);
  fill.bottom = Val::px(0.0f);
  fill.width = Val::percent(0.0f);
  commands.spawn_child(bar, GatherBarFill{}, fill, engine::BorderRadius::all(2.0f),
                       engine::BackgroundColor{GATHER_FILL});

  engine::UiNode label = absolute();
  label.left = Val::px(0.0f);
  label.right = Val::px(0.0f);
  label.top = Val::px(2.0f);
  label.justify_content = engine::JustifyContent::Center;
  engine::UiText words = text("", 13.0f, HUD_TEXT);
  words.shadow = engine::TextShadow{TEXT_SHADOW, {1.0f, 1.0f}};
  commands.spawn_child(bar, GatherBarLabel{}, label, std::move(words));
}

void spawn_tooltip(engine::Deferred& commands, Entity root) {
  engine::UiNode node = absolute();
  // Only the width is bounded: long text wraps at the limit and the box grows in height.
  node.max_width = Val::px(260.0f);
  node.padding = engine::UiRect::all(Val::px(8.0f));
  node.border = engine::UiRect::all(Val::px(1.0f));
  node.display = engine::Display::None;
  // The tooltip ignores the pointer, because lying under the cursor it could otherwise take the
  // hover from the slot it describes.
  const Entity tooltip =
      commands.spawn_child(root, TooltipRoot{}, engine::GlobalZIndex{FLOATING_Z}, engine::Pickable::ignore(),
                           node, engine::BorderRadius::all(4.0f), engine::BackgroundColor{TOOLTIP_BACKGROUND},
                           engine::BorderColor{HUD_FRAME_BORDER});
  commands.spawn_child(tooltip, TooltipBox{}, engine::UiNode{}, text("", 13.0f, HUD_TEXT));
}

void spawn_label_layer(engine::Deferred& commands) {
  engine::UiNode node = absolute();
  node.left = Val::px(0.0f);
  node.top = Val::px(0.0f);
  node.width = Val::percent(100.0f);
  node.height = Val::percent(100.0f);
  // The layer covers the whole screen, so it must ignore the pointer. Not being a child of the HUD
  // root, it needs its own GameEntity to be removed when the game is left.
  commands.spawn(WorldLabelLayer{}, GameEntity{}, node, engine::GlobalZIndex{LABEL_LAYER_Z},
                 engine::Pickable::ignore());
}

// Writes the default only when the value is not already there, so that a visit that left nothing marks
// nothing.
template <class T>
void reset(engine::Resource<T>& resource) {
  // T needs a default value and an == over its whole content. HudFlags defaults that operator, so
  // a flag added there is reset without a change here.
  if (!(resource.read() == T{})) *resource = T{};
}

}  // namespace

void setup_hud(engine::Deferred commands, engine::Resource<engine::UiScale> scale) {
  // From here on lengths are HUD pixels: 100 covers 130 on the screen. The setting is global, so
  // teardown_hud has to put it back for the menus.
  if (scale.read().scale != HUD_SCALE) scale->scale = HUD_SCALE;
  spawn_label_layer(commands);

  engine::UiNode node = absolute();
  node.width = Val::percent(100.0f);
  node.height = Val::percent(100.0f);
  // The root covers the screen and so carries no BlocksClicks, which would shut every click out of
  // the world; the widgets that need it have their own.
  const Entity root = commands.spawn(HudRoot{}, GameEntity{}, node);
  // The children's order is the drawing order among them.
  spawn_player_plate(commands, root);
  spawn_target_plate(commands, root);
  spawn_chat_box(commands, root);
  // Its place in this order does not matter: the held item, like the tooltip, is lifted above its
  // siblings by its global index.
  spawn_held_item(commands, root);
  spawn_chat_bar(commands, root);
  spawn_circle_buttons(commands, root);
  spawn_fps_text(commands, root);
  spawn_top_buttons(commands, root);
  spawn_gather_bar(commands, root);
  // The action bar takes its place here, between the gather bar and the tooltip.
  spawn_tooltip(commands, root);
}

void teardown_hud(engine::Resource<engine::UiScale> scale, engine::Resource<HudFlags> flags,
                  engine::Resource<HeldItem> held, engine::Resource<WorldLabels> labels,
                  engine::Resource<ChatLog> chat, engine::Resource<ChatExtras> extras,
                  engine::Resource<CurrentTarget> target, engine::Resource<KeyboardCaptured> captured,
                  engine::Resource<TextFocus> focus, engine::Resource<AdminState> admin,
                  engine::Resource<CharView> view, engine::Resource<SelectedHouse> selected) {
  if (scale.read().scale != 1.0f) scale->scale = 1.0f;
  // The next stay starts in the follow view; the orbit's angles and distance are kept for it.
  if (view.read().active) view->active = false;
  reset(flags);
  reset(admin);
  // HeldItem has no == for reset to use, so it is tested by hand. Slot and index are left out of
  // the test, since they say nothing without an origin.
  if (held.read().stack || held.read().origin != HeldOrigin::Nothing) *held = HeldItem{};
  // The map holds only entity handles. The labels go with their layer, and handles kept into the
  // next stay would name nodes that no longer exist.
  if (!labels.read().labels.empty()) labels->labels.clear();
  if (!chat.read().entries.empty()) chat->entries.clear();
  // Full snapshots do not replace these lines, so without this one stay's private messages would
  // show up in the next.
  if (!extras.read().entries.empty()) extras->entries.clear();
  // Either field alone calls for the reset: a type of None with an id left over is not the default
  // yet.
  if (target.read().target_type != shared::TargetType::None || !target.read().target_id.empty()) {
    *target = CurrentTarget{};
  }
  // The field that held the keyboard goes with the tree. Left set, the capture and the focus would
  // go on claiming keys for a node that is gone.
  if (captured.read().value) captured->value = false;
  if (focus.read().field) focus->field.reset();
  // A house chosen in one stay is no choice in the next.
  if (selected.read().tile) selected->tile.reset();
}

}  // namespace client
