#pragma once
// The title menu of the first state: on to the server choice, the game info, the settings, or out.

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "engine/app/exit_request.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/resource.hpp"

namespace client {

void setup_intro(engine::Deferred commands);
void update_intro(MenuPresses presses, engine::Resource<engine::StateRequest<AppState>> next_state,
                  engine::Resource<engine::ExitRequest> exit,
                  engine::Resource<SettingsReturn> settings_return);

}  // namespace client
