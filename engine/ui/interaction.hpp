#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>

namespace engine {

// The pointer's relation to a node, kept by the UI on every node that carries it. Written only when it
// changes, so `Changed<PointerState>` means a real change (or a node new this frame).
enum class PointerState : uint8_t { None, Hovered, Pressed };

// Whether the pointer can hit a node. A node that is not pickable neither takes hover nor hides the
// nodes below it; its children are judged on their own. Nodes without the component are pickable.
struct Pickable {
  bool enabled = true;
  static constexpr Pickable ignore() { return {false}; }
  friend bool operator==(const Pickable&, const Pickable&) = default;
};

// The cursor relative to a node (kept for nodes that carry it): `normalized` is (0, 0) at the top-left
// corner and (1, 1) at the bottom-right one, none while the cursor is outside the window; `over` says
// whether the cursor is inside the node's visible part.
struct PointerInNode {
  std::optional<glm::vec2> normalized{};
  bool over = false;
  friend bool operator==(const PointerInNode&, const PointerInNode&) = default;
};

}  // namespace engine
