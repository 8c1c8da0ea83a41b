/*
 * Turns the cursor and left button into per-node pointer state, using boxes and draw order from
 * the last layout. One pick finds the topmost node, its parent chain becomes the hovered set, and
 * states are updated against that set. Cursor positions relative to nodes are computed separately,
 * without the pick.
 */
#include "engine/ui/pointer.hpp"

#include <glm/common.hpp>

#include <algorithm>
#include <vector>

namespace engine {

std::optional<Entity> pick_node(const UiStack& stack,
                                const Query<const LayoutBox, Optional<const Pickable>>& boxes,
                                glm::vec2 cursor) {
  for (auto it = stack.order.rbegin(); it != stack.order.rend(); ++it) {
    const auto item = boxes.get(*it);
    if (!item) continue;
    const auto& [box, pickable] = *item;
    // A node without `Pickable` can be hit; a disabled one lets the search continue to nodes
    // beneath it.
    if (!box.displayed || (pickable && !pickable->enabled)) continue;
    if (box.bounds().contains(cursor) && box.clip.contains(cursor)) return *it;
  }
  return std::nullopt;
}

void ui_pointer_system(OptionalResource<const Window> window,
                       OptionalResource<const InputState<MouseButton>> buttons,
                       OptionalResource<const UiStack> stack,
                       Query<const LayoutBox, Optional<const Pickable>> boxes, Query<const Parent> parents,
                       Query<Entity, PointerState> states, Query<const LayoutBox, PointerInNode> relative) {
  const std::optional<glm::vec2> cursor = window ? window->physical_cursor_position : std::nullopt;
  std::vector<Entity> under;  // the hit node and every ancestor
  if (cursor && stack) {
    if (const std::optional<Entity> hit = pick_node(*stack, boxes, *cursor)) {
      Entity at = *hit;
      while (true) {
        under.push_back(at);
        const auto parent = parents.get(at);
        if (!parent) break;
        at = std::get<0>(*parent).entity;
      }
    }
  }
  const bool went_down = buttons && buttons->just_pressed(MouseButton::Left);
  const bool held = buttons && buttons->pressed(MouseButton::Left);
  for (auto [e, state] : states) {
    const bool over = std::find(under.begin(), under.end(), e) != under.end();
    const PointerState current = state.read();
    PointerState next = over ? PointerState::Hovered : PointerState::None;
    // A press must begin over the node, but then holds while the button is down, even if the
    // cursor leaves. Dragging a held button onto another node only hovers it.
    if ((went_down && over) || (current == PointerState::Pressed && held)) next = PointerState::Pressed;
    if (next != current) *state = next;
  }
  for (auto [box, pointer] : relative) {
    PointerInNode next;
    if (cursor) {
      // The floor avoids dividing by zero for an empty box. With position 100 and size 200, a
      // cursor at 150 gives 0.25; outside the box the result falls below 0 or reaches 1 and more.
      const glm::vec2 size = glm::max(box.size, glm::vec2{1e-6f});
      next.normalized = (*cursor - box.position) / size;
      next.over = box.displayed && box.bounds().contains(*cursor) && box.clip.contains(*cursor);
    }
    if (!(next == pointer.read())) *pointer = next;
  }
}

}  // namespace engine
