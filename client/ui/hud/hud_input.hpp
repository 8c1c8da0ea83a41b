#pragma once
// How raw input becomes HUD state in the game: the round buttons, clicks on the world's vendors, corpses and
// chests, the hotkeys with the one order in which Escape closes things, who owns the keyboard, the Admin
// button's visibility and the hover and press tint of every HUD button.

#include <cstdint>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "client/world/camera.hpp"
#include "client/world/entities.hpp"
#include "client/world/input_state.hpp"
#include "client/world/targets.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/key_code.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"

namespace client {

// How far from the own character, on the ground plane, a click on each kind of object still acts.
inline constexpr float VENDOR_REACH = 10.0f;
inline constexpr float CORPSE_REACH = 6.0f;
inline constexpr float TRADE_CHEST_REACH = 6.0f;
inline constexpr float HOUSE_CHEST_REACH = 8.0f;  // measured to the house tile's corner point

// A distance equal to the limit is still in reach.
bool in_reach(glm::vec2 from, glm::vec2 to, float limit);

// Whether a house's owner is this account: byte for byte with only the ASCII letters folded, so that
// "ALICE" is "alice" but "Émile" is not "émile".
bool same_owner(std::string_view owner, std::string_view account);

// The tint of a node whose idle colour is `base`: 22 % of the way toward white when hovered, 70 % of it when
// pressed; alpha as it is.
glm::vec4 hover_colour(glm::vec4 base);
glm::vec4 press_colour(glm::vec4 base);

// What one Escape press may close, in the order it looks; the first open one is closed.
enum class EscapeStep : uint8_t {
  CharView,
  DemolishConfirm,
  PasswordDialog,
  Vendor,
  Corpse,
  HouseChest,
  TradeChest,
  Inventory,
  Player,
  Admin,
  Tune,
  Target,
  Pause,  // nothing else was open: the pause menu opens or closes
};

// Applies one Escape to the HUD's state and says which step acted; for `Target` the caller tells the server.
EscapeStep apply_escape(bool& char_view_active, HudFlags& flags, CurrentTarget& target);

// The two round buttons, the pick of this frame (vendors, corpses, the trade chest and the own house's chest
// within reach) and the hotkeys Q, I, E, 1 and Escape (by physical key,
// ignored while the keyboard is captured; Escape also while a deed is being placed).
void hud_input_system(
    engine::Query<const engine::PointerState, const CircleButton, engine::Changed<engine::PointerState>>
        circle_buttons,
    engine::Resource<const engine::InputState<engine::KeyCode>> keys,
    engine::Resource<const KeyboardCaptured> captured, engine::Resource<const PlacingDeed> placing,
    engine::Resource<const PickResult> pick, engine::Resource<const Session> session,
    engine::Resource<const WorldState> world, engine::Query<const EntityId, const RenderTarget> actors,
    engine::Resource<HudFlags> flags, engine::Resource<VendorUi> vendor,
    engine::Resource<CurrentTarget> target, engine::Resource<CharView> view, engine::Resource<NetClient> net);

// A focused text field owns the keyboard; the chat bar only while the chat is open.
void game_field_capture(engine::Resource<const TextFocus> focus, engine::Resource<const HudFlags> flags,
                        engine::Query<engine::Entity, engine::With<TextField>> fields,
                        engine::Query<engine::Entity, engine::With<ChatBar>> chat_bars,
                        engine::Resource<KeyboardCaptured> captured);

// The Admin button shows only to administrators.
void admin_visibility_system(engine::Resource<const Session> session,
                             engine::Query<engine::UiNode, engine::With<AdminOpenButton>> buttons);

// Every node with a pointer state and a background, unless it carries `NoFx`: its idle colour is taken over
// on the first frame, then it is tinted while hovered or pressed; a colour another system set is adopted.
void hud_fx_system(engine::Deferred commands,
                   engine::Query<engine::Entity, const engine::PointerState, engine::BackgroundColor,
                                 engine::Optional<BtnFx>, engine::Without<NoFx>>
                       nodes);

}  // namespace client
