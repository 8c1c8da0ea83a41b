/*
 * Reduces the pointer states of the click-blocking nodes to one flag, stopping at the first that
 * is not None; without such nodes it is false.
 */
#include "client/ui/hud/hover.hpp"

namespace client {

void ui_hover_system(engine::Query<const engine::PointerState, engine::With<BlocksClicks>> nodes,
                     engine::Resource<UiHovered> hovered) {
  bool over = false;
  for (auto [state] : nodes) {
    if (state != engine::PointerState::None) {
      over = true;
      break;
    }
  }
  if (hovered.read().value != over) hovered->value = over;
}

}  // namespace client
