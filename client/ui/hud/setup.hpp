#pragma once
// Building the HUD's node tree on entering the game, and clearing what one stay left behind on leaving it.

#include "client/app/state.hpp"
#include "client/ui/hud/admin_state.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/world/camera.hpp"
#include "client/world/input_state.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ui/ui_scale.hpp"

namespace client {

// Plates are sized by this factor so that, under the HUD's scale, they show at 1.1 times their base size.
inline constexpr float PLATE_FACTOR = 1.1f / 1.3f;

// The whole tree at once, every optional part already there but hidden; the other HUD systems only show,
// hide, resize and retext its nodes. Its two roots go with the other game entities when the game is left.
void setup_hud(engine::Deferred commands, engine::Resource<engine::UiScale> scale);

// The HUD state that describes one stay in the world is cleared; the vendor tab, the chat's pin, the
// frame-rate mode, a drag and the window positions stay for the next stay.
void teardown_hud(engine::Resource<engine::UiScale> scale, engine::Resource<HudFlags> flags,
                  engine::Resource<HeldItem> held, engine::Resource<WorldLabels> labels,
                  engine::Resource<ChatLog> chat, engine::Resource<ChatExtras> extras,
                  engine::Resource<CurrentTarget> target, engine::Resource<KeyboardCaptured> captured,
                  engine::Resource<TextFocus> focus, engine::Resource<AdminState> admin,
                  engine::Resource<CharView> view, engine::Resource<SelectedHouse> selected);

}  // namespace client
