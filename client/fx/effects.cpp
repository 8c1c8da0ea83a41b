/*
 * Registers the effect events, has the arc mesh built at startup, and runs spawn_fx and update_fx
 * only while the application state is Game.
 */
#include "client/fx/effects.hpp"

#include "client/app/app_state.hpp"
#include "client/fx/combat_effects.hpp"

namespace client {

void EffectsPlugin::build(engine::App& app) {
  app.add_message<FxEvent>();
  app.add_systems(engine::Startup, engine::system<&init_effects>());
  const engine::Condition in_game = engine::in_state(AppState::Game);
  app.add_systems(engine::Update, engine::system<&spawn_fx>().run_if(in_game),
                  engine::system<&update_fx>().run_if(in_game));
}

}  // namespace client
