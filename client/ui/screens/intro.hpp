#pragma once
// The title menu of the first state: on to the server choice, the game info, the settings, or out.

#include <cstdint>

#include "engine/app/app_fwd.hpp"

namespace client {

enum class IntroAction : uint8_t { OpenJoinServer, OpenInfo, OpenSettings, QuitGame };

void add_intro_screen(engine::App& app);

}  // namespace client
