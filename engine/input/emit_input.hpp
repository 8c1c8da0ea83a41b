#pragma once

#include <cstdint>
#include <utility>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/events.hpp"

namespace engine {

// The next place in the run's one order of key and button events, shared by both streams, so that a
// reader of the two can tell which came first (typing, then a click that moves the focus).
struct InputOrder {
  std::uint64_t next = 1;
};

// The four input event streams as one system parameter: a window backend hands every event to `emit`,
// which gives key and button events their place in the order first.
struct InputEmitters {
  Emit<KeyEvent> keys;
  Emit<MouseButtonEvent> buttons;
  Emit<WheelEvent> wheels;
  Emit<MotionEvent> motions;
  Resource<InputOrder> order;

  static constexpr auto params(auto& self, auto&& visit) {
    return visit(self.keys, self.buttons, self.wheels, self.motions, self.order);
  }

  void emit(KeyEvent event) {
    event.order = order->next++;
    keys.emit(std::move(event));
  }
  void emit(MouseButtonEvent event) {
    event.order = order->next++;
    buttons.emit(std::move(event));
  }
  void emit(WheelEvent event) { wheels.emit(std::move(event)); }
  void emit(MotionEvent event) { motions.emit(std::move(event)); }
};

}  // namespace engine
