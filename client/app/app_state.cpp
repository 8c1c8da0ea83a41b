/*
 * Gives each application state a fixed display name through a plain lookup that allocates nothing
 * and keeps no state.
 */
#include "client/app/app_state.hpp"

namespace client {

std::string_view state_name(AppState state) {
  switch (state) {
    case AppState::Intro:
      return "Intro";
    case AppState::JoinServer:
      return "JoinServer";
    case AppState::Login:
      return "Login";
    case AppState::Characters:
      return "Characters";
    case AppState::CreateCharacter:
      return "CreateCharacter";
    case AppState::Settings:
      return "Settings";
    case AppState::Info:
      return "Info";
    case AppState::Accounts:
      return "Accounts";
    case AppState::Game:
      return "Game";
  }
  // Reached only by a value that is none of the enumerators, such as a cast integer.
  return "?";
}

}  // namespace client
