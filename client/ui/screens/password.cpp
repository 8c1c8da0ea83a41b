/*
 * Keeps the password dialog in step with one flag, HudFlags::pw_change, and sends the request
 * typed into it. One system spawns or despawns the dialog to match the flag, the other handles its
 * two buttons. Closing therefore means clearing the flag, and the entities go when the first
 * system next runs.
 */
#include "client/ui/screens/password.hpp"

#include <string>

#include "client/net/net.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/widgets/overlay.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "client/world/entities.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "shared/messages.hpp"

namespace client {

namespace {

void spawn_dialog_button(engine::Deferred& commands, engine::Entity parent, const char* caption,
                         PwAction action) {
  commands.insert(spawn_button(commands, parent, caption, ButtonLook::Dialog), action, BlocksClicks{});
}

// Without this, a dialog left open would be rebuilt on the next visit, since ensure_pw_change goes
// by the flag alone.
void close_pw_overlay(engine::Resource<HudFlags> flags) {
  flags->pw_change = false;
}

}  // namespace

void ensure_pw_change(engine::Deferred commands, engine::Resource<const HudFlags> flags,
                      engine::Query<engine::Entity, engine::With<PwChangeRoot>> roots) {
  // Passes only when the flag is set and no root exists. With the flag cleared, this same call
  // despawns the standing dialog.
  if (!overlay_missing(commands, flags.read().pw_change, roots)) return;

  const engine::UiNode node = veil_column_node(10.0f);
  // The veil takes the pointer itself, so no click on the dialog reaches the world behind it; the HUD's
  // tint leaves its darkness alone.
  const engine::Entity root =
      commands.spawn(PwChangeRoot{}, GameEntity{}, MenuRoot{}, BlocksClicks{}, engine::PointerState::None,
                     NoFx{}, node, engine::BackgroundColor{{0.0f, 0.0f, 0.0f, 0.6f}});

  engine::UiNode title;
  title.margin = engine::UiRect::px(0.0f, 0.0f, 0.0f, 10.0f);
  commands.spawn_child(root, title,
                       engine::UiText{.text = "Change Password", .font_size = 24.0f, .color = menu_text()});
  // Both fields are masked and alike in kind; the markers alone tell the old password from the new
  // one when Submit reads them.
  commands.insert(spawn_text_field(commands, root, "current password", 32, TextFieldKind::Masked),
                  PwOldField{});
  commands.insert(spawn_text_field(commands, root, "new password", 32, TextFieldKind::Masked), PwNewField{});
  spawn_dialog_button(commands, root, "Submit", PwAction::Submit);
  spawn_dialog_button(commands, root, "Cancel", PwAction::Cancel);
}

void pw_change_system(
    engine::Query<const engine::PointerState, const PwAction, engine::Changed<engine::PointerState>> buttons,
    engine::Query<const TextField, engine::With<PwOldField>> old_fields,
    engine::Query<const TextField, engine::With<PwNewField>> new_fields, engine::Resource<HudFlags> flags,
    engine::Resource<NetClient> net, engine::Resource<TextFocus> focus) {
  for (const auto& [pointer, action] : buttons) {
    // The Changed filter also lets through releases and other pointer changes, which must not
    // count as clicks.
    if (pointer != engine::PointerState::Pressed) continue;
    if (action == PwAction::Cancel) {
      flags->pw_change = false;
      // The focused field is about to be despawned with the dialog, so the keyboard focus is given
      // up here.
      focus->field.reset();
    } else {
      // The flag stays set, so sending alone does not close the dialog.
      net->send(shared::client_message::ChangePassword{.old_password = {first_field_value(old_fields)},
                                                       .new_password = {first_field_value(new_fields)}});
    }
  }
}

void add_password_dialog(engine::App& app, AppState state) {
  app.add_systems(engine::Update, engine::SystemGroup(engine::system<&ensure_pw_change>(),
                                                      engine::system<&pw_change_system>())
                                      .run_if(engine::in_state(state)));
  // Clearing happens on exit because ensure_pw_change no longer runs once the state is left.
  app.add_systems(engine::on_exit(state), engine::system<&close_pw_overlay>());
}

}  // namespace client
