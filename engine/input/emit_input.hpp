#pragma once

#include <cstdint>
#include <utility>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/input/events.hpp"

namespace engine {

// The next place in the run's one order of key and button events, shared by every input stream, so that a
// reader of two streams can tell which came first (typing, then a click that moves the focus).
struct InputOrder {
  std::uint64_t next = 1;
};

// How window backends hand an input event to its stream: key and button events get their place in the order
// first. Without the stream (no input messages added) the event is dropped.
template <class T>
void emit_input(World& world, T event) {
  if constexpr (requires { event.order; }) {
    if (auto* order = world.resource_mut<InputOrder>()) event.order = order->next++;
  }
  if (auto* stream = world.resource_mut<Messages<T>>()) stream->emit(std::move(event));
}

}  // namespace engine
