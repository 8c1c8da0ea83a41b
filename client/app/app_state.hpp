#pragma once
// The application's screens as one state machine.

#include <cstdint>
#include <string_view>

namespace client {

enum class AppState : uint8_t {
  Intro,
  JoinServer,
  Login,
  Characters,
  CreateCharacter,
  Settings,
  Info,
  Accounts,
  Game,
};

// Every state, in declaration order.
inline constexpr AppState APP_STATES[] = {
    AppState::Intro,      AppState::JoinServer,      AppState::Login,
    AppState::Characters, AppState::CreateCharacter, AppState::Settings,
    AppState::Info,       AppState::Accounts,        AppState::Game,
};

// The variant's name as written: "CreateCharacter".
std::string_view state_name(AppState state);

}  // namespace client
