#pragma once
// One info line per state entered, so that a log file tells how far a run got (an unattended run into the
// world ends its log with "entered state Game").

#include "client/app/app_state.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/resource.hpp"

namespace client {

void log_state_entered(engine::Resource<const engine::CurrentState<AppState>> state);

// Registers `log_state_entered` in the enter schedule of every state.
void add_state_log(engine::App& app);

}  // namespace client
