#pragma once
// Whether the pointer is over the HUD, so that a click there never reaches the world.

#include "client/ui/hud/hud_state.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ui/interaction.hpp"

namespace client {

// True while some node that blocks clicks is hovered or pressed; written only when the answer changes.
void ui_hover_system(engine::Query<const engine::PointerState, engine::With<BlocksClicks>> nodes,
                     engine::Resource<UiHovered> hovered);

}  // namespace client
