#pragma once

#include <cstdint>

namespace engine {

// Order among siblings: higher draws later (on top); equal values keep the children's order.
struct ZIndex {
  int32_t value = 0;
  friend bool operator==(const ZIndex&, const ZIndex&) = default;
};

// Lifts a node with its subtree out of its parent's order into the order of the whole UI, next to the
// top-level roots (which stand at 0, later roots above earlier ones).
struct GlobalZIndex {
  int32_t value = 0;
  friend bool operator==(const GlobalZIndex&, const GlobalZIndex&) = default;
};

}  // namespace engine
