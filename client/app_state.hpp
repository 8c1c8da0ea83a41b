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

// The variant's name as written: "CreateCharacter".
std::string_view state_name(AppState state);

}  // namespace client
