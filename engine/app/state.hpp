#pragma once

#include <cstdint>
#include <optional>
#include <type_traits>

#include "engine/app/schedule_label.hpp"
#include "engine/app/system.hpp"
#include "engine/ecs/type_id.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

template <class S>
concept StateType = std::is_enum_v<S>;

// The state the app is in; changed only at the state-transition point of a frame.
template <StateType S>
struct CurrentState {
  S value;
};

// The state asked for; the last request made before the transition point wins, and asking for the
// current state changes nothing.
template <StateType S>
struct StateRequest {
  std::optional<S> next;

  void set(S state) { next = state; }
};

template <StateType S>
ScheduleLabel on_enter(S state) {
  return {ScheduleLabel::Kind::Enter, type_id<S>, static_cast<int64_t>(state), type_name<S>()};
}
template <StateType S>
ScheduleLabel on_exit(S state) {
  return {ScheduleLabel::Kind::Exit, type_id<S>, static_cast<int64_t>(state), type_name<S>()};
}

template <StateType S>
Condition in_state(S state) {
  return [state](const World& world) {
    const auto* current = world.resource<CurrentState<S>>();
    return current && current->value == state;
  };
}

template <class R>
Condition resource_exists() {
  return [](const World& world) { return world.has_resource<R>(); };
}

}  // namespace engine
