/*
 * Spawns the pause menu from a table of entries and turns presses on its buttons into changes of
 * shared resources. Each button carries its action as a component, so the press handler needs no
 * link back to the table. The two systems meet only in `HudFlags::pause`: the handler clears the
 * flag, and the spawning system acts on it in a later pass.
 */
#include "client/ui/hud/pause.hpp"

#include <glm/vec4.hpp>

#include "client/ui/hud/hud_style.hpp"
#include "client/ui/widgets/overlay.hpp"
#include "client/world/entities.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/val.hpp"
#include "shared/messages.hpp"

namespace client {

namespace {

using engine::Val;

constexpr glm::vec4 PAUSE_VEIL{0.0f, 0.0f, 0.0f, 0.5f};

// A new entry needs a label and action in the table and a case in the switch of pause_menu_system;
// the spawning loop picks it up unchanged.
struct PauseEntry {
  const char* label;
  PauseAction action;
};

// Top to bottom.
constexpr PauseEntry PAUSE_ENTRIES[] = {
    {"Resume", PauseAction::Resume},      {"Characters", PauseAction::Characters},
    {"Settings", PauseAction::Settings},  {"Log Out", PauseAction::LogOut},
    {"Quit Game", PauseAction::QuitGame},
};

void spawn_pause_button(engine::Deferred& commands, engine::Entity root, const PauseEntry& entry) {
  engine::UiNode node;
  node.width = Val::px(220.0f);
  node.height = Val::px(44.0f);
  node.align_items = engine::AlignItems::Center;
  node.justify_content = engine::JustifyContent::Center;
  // Pointer state and action must sit on the same node, because the handler's query asks for both.
  // The label below is a plain child without either.
  const engine::Entity button =
      commands.spawn_child(root, engine::PointerState::None, entry.action, node,
                           engine::BorderRadius::all(6.0f), engine::BackgroundColor{HUD_BUTTON_BACKGROUND});
  commands.spawn_child(button, engine::UiNode{},
                       engine::UiText{.text = entry.label, .font_size = 18.0f, .color = HUD_TEXT});
}

}  // namespace

void ensure_pause_menu(engine::Deferred commands, engine::Resource<const HudFlags> flags,
                       engine::Query<engine::Entity, engine::With<PauseRoot>> roots) {
  // Goes on only when the menu is wanted and no root stands yet, so repeated runs do not stack a
  // second menu on the first.
  if (!overlay_missing(commands, flags.read().pause, roots)) return;

  const engine::UiNode node = veil_column_node(10.0f);
  // The veil takes the pointer itself, so a click on a button never also picks what lies behind it; it
  // keeps its darkness under the tint.
  const engine::Entity root =
      commands.spawn(PauseRoot{}, GameEntity{}, BlocksClicks{}, engine::PointerState::None, NoFx{}, node,
                     engine::BackgroundColor{PAUSE_VEIL});
  for (const PauseEntry& entry : PAUSE_ENTRIES)
    spawn_pause_button(commands, root, entry);
}

void pause_menu_system(
    engine::Query<const engine::PointerState, const PauseAction, engine::Changed<engine::PointerState>>
        buttons,
    engine::Resource<HudFlags> flags, engine::Resource<NetClient> net, engine::Resource<Session> session,
    engine::Resource<engine::StateRequest<AppState>> next_state,
    engine::Resource<SettingsReturn> settings_return, engine::Resource<engine::ExitRequest> exit) {
  // The change filter makes one press act once, however long the button is held. Freshly spawned
  // buttons may also pass it, but their state is None and they are skipped.
  for (const auto& [pointer, action] : buttons) {
    if (pointer != engine::PointerState::Pressed) continue;
    switch (action) {
      case PauseAction::Resume:
        flags->pause = false;
        break;
      case PauseAction::Characters:
        // The menu goes with the rest of the HUD when the game is left.
        net->send(shared::client_message::LeaveWorld{});
        session->left_world = true;
        next_state->set(AppState::Characters);
        break;
      case PauseAction::LogOut:
        net->disconnect();
        next_state->set(AppState::Intro);
        break;
      case PauseAction::Settings:
        flags->pause = false;
        // The settings screen is told to come back to the game; the flag is already down, so the
        // menu does not greet the player on return.
        settings_return->state = AppState::Game;
        next_state->set(AppState::Settings);
        break;
      case PauseAction::QuitGame:
        // Dropped when there is no connection.
        net->send(shared::client_message::Disconnect{});
        exit->success();
        break;
    }
  }
}

}  // namespace client
