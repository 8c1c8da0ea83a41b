#include "client/ui/screens/intro.hpp"

#include "client/ui/widgets/widgets.hpp"

namespace client {

void setup_intro(engine::Deferred commands) {
  const engine::Entity root = spawn_screen_root(commands);
  spawn_title(commands, root, "TovraneGame", 64.0f);
  const std::pair<const char*, MenuAction> buttons[] = {
      {"Join Server", MenuAction::OpenJoinServer},
      {"Info", MenuAction::OpenInfo},
      {"Settings", MenuAction::OpenSettings},
      {"Quit Game", MenuAction::QuitGame},
  };
  for (const auto& [caption, action] : buttons) {
    commands.insert(spawn_menu_button(commands, root, caption), MenuButton{}, action);
  }
  spawn_notice(commands, root);
}

void update_intro(MenuPresses presses, engine::Resource<engine::StateRequest<AppState>> next_state,
                  engine::Resource<engine::ExitRequest> exit,
                  engine::Resource<SettingsReturn> settings_return) {
  for (const MenuAction action : actions(presses)) {
    switch (action) {
      case MenuAction::OpenJoinServer:
        next_state->set(AppState::JoinServer);
        break;
      case MenuAction::OpenInfo:
        next_state->set(AppState::Info);
        break;
      case MenuAction::OpenSettings:
        settings_return->state = AppState::Intro;
        next_state->set(AppState::Settings);
        break;
      case MenuAction::QuitGame:
        exit->success();
        break;
      default:
        break;
    }
  }
}

}  // namespace client
