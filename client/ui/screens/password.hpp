#pragma once
// The password-change dialog, opened over the character list (and shown in the game whenever its flag is
// set). It sends the current and the new password as typed and keeps them nowhere else.

#include <cstdint>

#include "client/app/app_state.hpp"
#include "client/net/net.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/system_param.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ui/interaction.hpp"

namespace client {

struct PwChangeRoot {};
struct PwOldField {};
struct PwNewField {};
enum class PwAction : uint8_t { Submit, Cancel };

// The dialog stands exactly while `HudFlags::pw_change` is set; its veil keeps clicks from the world.
void ensure_pw_change(engine::Deferred commands, engine::Resource<const HudFlags> flags,
                      engine::Query<engine::Entity, engine::With<PwChangeRoot>> roots);
// Submit sends both fields as they are, empty ones too; Cancel closes the dialog and frees the keyboard.
void pw_change_system(
    engine::Query<const engine::PointerState, const PwAction, engine::Changed<engine::PointerState>> buttons,
    engine::Query<const TextField, engine::With<PwOldField>> old_fields,
    engine::Query<const TextField, engine::With<PwNewField>> new_fields, engine::Resource<HudFlags> flags,
    engine::Resource<NetClient> net, engine::Resource<TextFocus> focus);

// The dialog's systems while `state` is current; leaving the state never leaves the dialog behind.
void add_password_dialog(engine::App& app, AppState state);

}  // namespace client
