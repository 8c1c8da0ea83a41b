#pragma once

#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/window/window.hpp"

namespace engine {

// The node the pointer hits: the topmost displayed, pickable node under `cursor` (physical pixels) in
// the draw order of the last layout; none when nothing is hit.
std::optional<Entity> pick_node(const UiStack& stack,
                                const Query<const LayoutBox, Optional<const Pickable>>& boxes,
                                glm::vec2 cursor);

// Pre-update, after the mouse buttons: the hit node and its ancestors are hovered; a left press makes
// them pressed until the button is up again (checked before the frame's systems run, so a press and
// release within one frame shows as pressed for that frame). Also keeps every `PointerInNode`.
void ui_pointer_system(OptionalResource<const Window> window,
                       OptionalResource<const InputState<MouseButton>> buttons,
                       OptionalResource<const UiStack> stack,
                       Query<const LayoutBox, Optional<const Pickable>> boxes, Query<const Parent> parents,
                       Query<Entity, PointerState> states, Query<const LayoutBox, PointerInNode> relative);

}  // namespace engine
