/*
 * Turns presses, picks and keys into HUD state and messages to the server. hud_input_system
 * gathers a frame's window changes in one copy of HudFlags: the round buttons first, then
 * handle_pick, then the hotkeys, with Escape last through apply_escape, so a later step sees what
 * an earlier one did. game_field_capture sets the flag that silences the hotkeys; round buttons
 * and picks do not look at it. hud_fx_system stands apart: it tints nodes by pointer state and
 * keeps their idle colour in BtnFx.
 */
#include "client/ui/hud/hud_input.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <variant>

#include <glm/geometric.hpp>

#include "client/ui/hud/slots/local_pos.hpp"
#include "shared/messages.hpp"

namespace client {

namespace {

constexpr float HOVER_TOWARD_WHITE = 0.22f;
constexpr float PRESS_FACTOR = 0.7f;

// Bytes outside A to Z come back unchanged, including those of multi-byte UTF-8 characters, and
// the result does not depend on the locale.
char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Holds references, so a rule's close writes straight into the objects that apply_escape was
// given.
struct EscapeScene {
  bool& char_view;
  HudFlags& flags;
  CurrentTarget& target;
};

// One thing that Escape can close: open tests whether it applies, close undoes it, and step is
// what the caller is told. Plain function pointers suffice because the lambdas in the table
// capture nothing, which also lets the table be constexpr.
struct EscapeRule {
  EscapeStep step;
  bool (*open)(const EscapeScene&);
  void (*close)(EscapeScene&);
};

// The order in which one Escape looks for something to close; the pause menu is the last resort.
constexpr EscapeRule ESCAPE_ORDER[] = {
    {EscapeStep::CharView, [](const EscapeScene& s) { return s.char_view; },
     [](EscapeScene& s) { s.char_view = false; }},
    {EscapeStep::DemolishConfirm, [](const EscapeScene& s) { return s.flags.demolish_confirm; },
     [](EscapeScene& s) { s.flags.demolish_confirm = false; }},
    {EscapeStep::PasswordDialog, [](const EscapeScene& s) { return s.flags.pw_change; },
     [](EscapeScene& s) { s.flags.pw_change = false; }},
    {EscapeStep::Vendor, [](const EscapeScene& s) { return s.flags.vendor.has_value(); },
     [](EscapeScene& s) { s.flags.vendor.reset(); }},
    {EscapeStep::Corpse, [](const EscapeScene& s) { return s.flags.corpse.has_value(); },
     [](EscapeScene& s) { s.flags.corpse.reset(); }},
    {EscapeStep::HouseChest, [](const EscapeScene& s) { return s.flags.house_chest.has_value(); },
     [](EscapeScene& s) { s.flags.house_chest.reset(); }},
    {EscapeStep::TradeChest, [](const EscapeScene& s) { return s.flags.trade_chest; },
     [](EscapeScene& s) { s.flags.trade_chest = false; }},
    {EscapeStep::Inventory, [](const EscapeScene& s) { return s.flags.inventory; },
     [](EscapeScene& s) { s.flags.inventory = false; }},
    {EscapeStep::Player, [](const EscapeScene& s) { return s.flags.player; },
     [](EscapeScene& s) { s.flags.player = false; }},
    {EscapeStep::Admin, [](const EscapeScene& s) { return s.flags.admin; },
     [](EscapeScene& s) { s.flags.admin = false; }},
    {EscapeStep::Tune, [](const EscapeScene& s) { return s.flags.tune; },
     [](EscapeScene& s) { s.flags.tune = false; }},
    {EscapeStep::Target,
     [](const EscapeScene& s) { return s.target.target_type != shared::TargetType::None; },
     [](EscapeScene& s) { s.target = CurrentTarget{}; }},
    {EscapeStep::Pause, [](const EscapeScene&) { return true; },
     [](EscapeScene& s) { s.flags.pause = !s.flags.pause; }},
};

// What a click on a world object asks for, once it is known to be in reach; nothing for other objects.
void handle_pick(const EntityId& picked, glm::vec2 pos, const std::optional<glm::vec2>& me,
                 const Session& session, const WorldState& world, HudFlags& flags, VendorUi& vendor,
                 NetClient& net) {
  namespace cm = shared::client_message;
  // Without the own character's position no reach can be measured, so the pick is dropped.
  if (!me) return;
  if (const auto* npc = std::get_if<EntityId::Npc>(&picked.value)) {
    // Every NPC in reach is a vendor; the one already open is left alone.
    if (!in_reach(*me, pos, VENDOR_REACH) || flags.vendor == npc->id) return;
    // The vendor is set at once and starts on the buy tab, without waiting for an answer; the
    // corpse and house chest branches only send a request and leave their flags alone.
    flags.vendor = npc->id;
    vendor.tab = VENDOR_TAB_BUY;
    net.send(cm::OpenVendor{npc->id});
  } else if (const auto* corpse = std::get_if<EntityId::Corpse>(&picked.value)) {
    // The loot window opens on the server's answer.
    if (in_reach(*me, pos, CORPSE_REACH)) net.send(cm::LootCorpse{corpse->id});
  } else if (const auto* house = std::get_if<EntityId::House>(&picked.value)) {
    // The pick names only a tile; owner and kind have to be looked up in the snapshot. A house
    // that is no longer listed there ends the pick, as does one that belongs to another account.
    const auto& houses = world.snapshot.houses;
    const auto found = std::find_if(houses.begin(), houses.end(), [&](const shared::HouseSnapshot& h) {
      return h.tx == house->tx && h.ty == house->ty;
    });
    if (found == houses.end() || !same_owner(found->owner.view(), session.account_name)) return;
    if (found->kind != shared::HouseKind::House) return;  // chapels and taverns have no chest
    // This chest is already open, so it is not requested again. A different own house still gets
    // through and sends its request.
    if (flags.house_chest == shared::TileCoord{house->tx, house->ty}) return;
    // Reach is measured to the tile's own coordinates and not to the picked point, so it does not
    // matter which part of the house was clicked.
    const glm::vec2 corner{static_cast<float>(house->tx), static_cast<float>(house->ty)};
    if (in_reach(*me, corner, HOUSE_CHEST_REACH)) net.send(cm::OpenHouseChest{house->tx, house->ty});
  } else if (std::holds_alternative<EntityId::TradeChest>(picked.value)) {
    // Its contents come with every snapshot; nothing to ask for.
    if (in_reach(*me, pos, TRADE_CHEST_REACH)) flags.trade_chest = true;
  }
}

void toggle_on_press(const engine::InputState<engine::KeyCode>& keys, engine::KeyCode key, bool& flag) {
  if (keys.just_pressed(key)) flag = !flag;
}

}  // namespace

bool in_reach(glm::vec2 from, glm::vec2 to, float limit) {
  return glm::distance(from, to) <= limit;
}

bool same_owner(std::string_view owner, std::string_view account) {
  // Folding ASCII letters never changes the byte count, so unequal lengths settle the answer, and
  // the loop may index both texts with the same i.
  if (owner.size() != account.size()) return false;
  for (std::size_t i = 0; i < owner.size(); ++i) {
    if (ascii_lower(owner[i]) != ascii_lower(account[i])) return false;
  }
  return true;
}

glm::vec4 hover_colour(glm::vec4 base) {
  // A channel of 0.5 becomes 0.5 + 0.5 * 0.22 = 0.61; one at 1 stays at 1, so white shows no
  // change on hover.
  return {base.r + (1.0f - base.r) * HOVER_TOWARD_WHITE, base.g + (1.0f - base.g) * HOVER_TOWARD_WHITE,
          base.b + (1.0f - base.b) * HOVER_TOWARD_WHITE, base.a};
}

glm::vec4 press_colour(glm::vec4 base) {
  return {base.r * PRESS_FACTOR, base.g * PRESS_FACTOR, base.b * PRESS_FACTOR, base.a};
}

EscapeStep apply_escape(bool& char_view_active, HudFlags& flags, CurrentTarget& target) {
  EscapeScene scene{char_view_active, flags, target};
  // Stops after the first rule that applies, so one press closes one thing. With the inventory
  // open and a target chosen, the first Escape closes the inventory, the second clears the target
  // and the third opens the pause menu. A new rule must stand before Pause, whose test always
  // succeeds and would hide it.
  for (const EscapeRule& rule : ESCAPE_ORDER) {
    if (!rule.open(scene)) continue;
    rule.close(scene);
    return rule.step;
  }
  return EscapeStep::Pause;  // the last rule always applies
}

void hud_input_system(
    engine::Query<const engine::PointerState, const CircleButton, engine::Changed<engine::PointerState>>
        circle_buttons,
    engine::Resource<const engine::InputState<engine::KeyCode>> keys,
    engine::Resource<const KeyboardCaptured> captured, engine::Resource<const PlacingDeed> placing,
    engine::Resource<const PickResult> pick, engine::Resource<const Session> session,
    engine::Resource<const WorldState> world, engine::Query<const EntityId, const RenderTarget> actors,
    engine::Resource<HudFlags> flags, engine::Resource<VendorUi> vendor,
    engine::Resource<CurrentTarget> target, engine::Resource<CharView> view,
    engine::Resource<NetClient> net) {
  // Worked on copies and written back only where something changed, so an idle frame marks nothing.
  HudFlags next = flags.read();
  // The query yields only buttons whose pointer state changed, so that holding a button down does
  // not flip its window again on each frame.
  for (const auto& [pointer, button] : circle_buttons) {
    if (pointer != engine::PointerState::Pressed) continue;
    if (button.which == CIRCLE_INVENTORY) next.inventory = !next.inventory;
    if (button.which == CIRCLE_CHARACTER) next.player = !next.player;
  }

  if (pick.read().picked) {
    // Stays empty when the own character has no position yet, and handle_pick then does nothing.
    std::optional<glm::vec2> me;
    if (const auto own = local_pos(session.read(), actors)) me = own->ground;
    VendorUi next_vendor = vendor.read();
    handle_pick(*pick.read().picked, pick.read().pos, me, session.read(), world.read(), next, next_vendor,
                *net);
    // The tab is the only part of the vendor state that handle_pick changes, so only the tab is
    // carried back.
    if (next_vendor.tab != vendor.read().tab) vendor->tab = next_vendor.tab;
  }

  if (!captured.read().value) {
    const engine::InputState<engine::KeyCode>& down = keys.read();
    if (down.just_pressed(engine::KeyCode::Q)) {
      // Entering goes through enter(), while leaving just clears the flag, as Escape does further
      // down.
      if (view.read().active) {
        view->active = false;
      } else {
        view->enter();
      }
    }
    toggle_on_press(down, engine::KeyCode::I, next.inventory);
    toggle_on_press(down, engine::KeyCode::E, next.player);
    if (down.just_pressed(engine::KeyCode::Digit1)) net->send(shared::client_message::ToggleAutoAttack{});
    // A running placement owns Escape: it cancels the placement there.
    if (down.just_pressed(engine::KeyCode::Escape) && !placing.read().active) {
      // apply_escape needs plain objects to write to, so it gets copies of the view flag and the
      // target. They are carried back below only if it changed them.
      bool char_view = view.read().active;
      CurrentTarget next_target = target.read();
      if (apply_escape(char_view, next, next_target) == EscapeStep::Target) {
        *target = next_target;
        // Only the Target step alters the target, and the server has to hear of it; the other
        // steps send nothing from here.
        net->send(shared::client_message::SetTarget{
            .target_type = shared::TargetType::None, .target_id = {}, .attack = false});
      }
      if (char_view != view.read().active) view->active = char_view;
    }
  }
  if (!(next == flags.read())) *flags = next;
}

void game_field_capture(engine::Resource<const TextFocus> focus, engine::Resource<const HudFlags> flags,
                        engine::Query<engine::Entity, engine::With<TextField>> fields,
                        engine::Query<engine::Entity, engine::With<ChatBar>> chat_bars,
                        engine::Resource<KeyboardCaptured> captured) {
  const std::optional<engine::Entity> field = focus.read().field;
  // The lookup in fields makes sure that the focused entity is a text field at this moment. The
  // chat bar is left out because its focus alone must not silence the hotkeys.
  const bool owned_by_field = field && fields.get(*field) && !chat_bars.get(*field);
  // An open chat captures the keyboard even when no field has the focus.
  const bool wanted = owned_by_field || flags.read().chat_input;
  if (captured.read().value != wanted) captured->value = wanted;
}

void admin_visibility_system(engine::Resource<const Session> session,
                             engine::Query<engine::UiNode, engine::With<AdminOpenButton>> buttons) {
  const engine::Display wanted = session.read().is_admin ? engine::Display::Flex : engine::Display::None;
  for (const auto& [node] : buttons) {
    if (node.read().display != wanted) node->display = wanted;
  }
}

void hud_fx_system(engine::Deferred commands,
                   engine::Query<engine::Entity, const engine::PointerState, engine::BackgroundColor,
                                 engine::Optional<BtnFx>, engine::Without<NoFx>>
                       nodes) {
  for (const auto& [entity, pointer, background, fx] : nodes) {
    const glm::vec4 current = background.read().color;
    // The insert is deferred, so there is no BtnFx to work with in this pass; the node keeps its
    // colour for this frame.
    if (!fx) {
      // Taken over from the next frame on, once the colour the node was built with is known.
      commands.insert(entity, BtnFx{current});
      continue;
    }
    glm::vec4 base = fx.read().base;
    // Exact float comparison works because the tints are recomputed by the same functions from the
    // same stored base. With a base channel of 0.5 the node's own colours have 0.5, 0.61 or 0.35
    // there; a node now at 0.8 was recoloured elsewhere.
    const bool ours = current == base || current == hover_colour(base) || current == press_colour(base);
    if (!ours) {
      // Another system recoloured the node: that colour is its idle colour from now on.
      base = current;
      fx->base = current;
    }
    // With the pointer gone neither test below applies, and the node returns to its idle colour.
    // Both tints start from base and not from the current colour, so they do not build up from
    // frame to frame.
    glm::vec4 wanted = base;
    if (pointer == engine::PointerState::Hovered) wanted = hover_colour(base);
    if (pointer == engine::PointerState::Pressed) wanted = press_colour(base);
    if (current != wanted) background->color = wanted;
  }
}

}  // namespace client
