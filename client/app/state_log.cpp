/*
 * Logs state changes by adding the same system to the enter schedule of each state in APP_STATES;
 * a state outside that list leaves no line.
 */
#include "client/app/state_log.hpp"

#include "engine/log/event.hpp"

namespace client {

void log_state_entered(engine::Resource<const engine::CurrentState<AppState>> state) {
  engine::log::infof("client::app_state", "entered state {}", state_name(state->value));
}

void add_state_log(engine::App& app) {
  for (const AppState state : APP_STATES) {
    app.add_systems(engine::on_enter(state), engine::system<&log_state_entered>());
  }
}

}  // namespace client
