/*
 * Puts the systems that dress and tint figures into the update schedule as one group, sharing a
 * set and a run condition. The condition looks at the current app state whenever it is evaluated,
 * so nothing has to be registered again when the state changes.
 */
#include "client/world/gear_systems.hpp"

#include "client/app/app_state.hpp"
#include "client/world/look_tint.hpp"
#include "client/world/skinned_attach.hpp"
#include "client/world/weapon_attach.hpp"
#include "client/world/worn_set.hpp"
#include "engine/app/state.hpp"

namespace client {

engine::Condition dresses_figures() {
  return [](const engine::World& world) {
    const auto* current = world.resource<engine::CurrentState<AppState>>();
    // Without a state resource the condition is false and the group stays idle.
    if (!current) return false;
    const AppState state = current->value;
    return state == AppState::Game || state == AppState::Characters || state == AppState::CreateCharacter;
  };
}

void add_gear_systems(engine::App& app) {
  app.declare_set<GearSystems>();
  // The set and the condition apply to the whole group, so a system added to the list gets both.
  app.add_systems(
      engine::Update,
      engine::SystemGroup(engine::system<&weapon_attach_system>(), engine::system<&wear_spawn_system>(),
                          engine::system<&worn_prune_system>(), engine::system<&skinned_attach_system>(),
                          engine::system<&look_cosmetics_system>(), engine::system<&look_tint_system>(),
                          engine::system<&look_part_tint_system>())
          .in_set<GearSystems>()
          .run_if(dresses_figures()));
}

}  // namespace client
