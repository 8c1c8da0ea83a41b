#pragma once

#include <cstdint>

#include "engine/app/app.hpp"
#include "engine/render/overlay.hpp"

namespace engine {

// Where the UI stands among the overlay passes that follow the 3-D cameras.
inline constexpr int32_t UI_OVERLAY_ORDER = 100;

// Registers the UI's GL 3.3 pass in `RenderHooks`: it draws the frame's copy of `UiDrawList` over the
// window, one call per batch, with the textures the renderer keeps for the atlas and the shown images.
void add_ui_gl_pass(App& app);

}  // namespace engine
