/*
 * Shows the title menu and turns its button presses into requests. On entry, one button is spawned
 * per action and tagged with it; each frame, while the title state is active, the pressed actions
 * are read back and answered. Moving to another screen goes through the state request and quitting
 * through the exit request, so nothing is switched directly here.
 */
#include "client/ui/screens/intro.hpp"

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/exit_request.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/resource.hpp"

namespace client {

namespace {

void setup_intro(engine::Deferred commands) {
  const engine::Entity root = spawn_screen_root(commands);
  spawn_title(commands, root, "TovraneGame", 64.0f);
  // Caption and action sit side by side so they cannot drift apart; the buttons are spawned in
  // this order.
  const std::pair<const char*, IntroAction> buttons[] = {
      {"Join Server", IntroAction::OpenJoinServer},
      {"Info", IntroAction::OpenInfo},
      {"Settings", IntroAction::OpenSettings},
      {"Quit Game", IntroAction::QuitGame},
  };
  for (const auto& [caption, action] : buttons) {
    commands.insert(spawn_button(commands, root, caption), MenuButton{}, action);
  }
  spawn_notice(commands, root);
}

void update_intro(MenuPresses<IntroAction> presses,
                  engine::Resource<engine::StateRequest<AppState>> next_state,
                  engine::Resource<engine::ExitRequest> exit,
                  engine::Resource<SettingsReturn> settings_return) {
  for (const IntroAction action : actions(presses)) {
    switch (action) {
      case IntroAction::OpenJoinServer:
        next_state->set(AppState::JoinServer);
        break;
      case IntroAction::OpenInfo:
        next_state->set(AppState::Info);
        break;
      case IntroAction::OpenSettings:
        // The settings screen's return state is set along with the request, replacing whatever an
        // earlier visit from another state left there.
        settings_return->state = AppState::Intro;
        next_state->set(AppState::Settings);
        break;
      case IntroAction::QuitGame:
        exit->success();
        break;
    }
  }
}

}  // namespace

void add_intro_screen(engine::App& app) {
  app.add_systems(engine::on_enter(AppState::Intro), engine::system<&setup_intro>());
  app.add_systems(engine::Update, engine::system<&update_intro>().run_if(engine::in_state(AppState::Intro)));
}

}  // namespace client
