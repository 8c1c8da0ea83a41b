/*
 * Builds the login screen from the stored options and the session, then turns button presses and
 * the Enter key into requests on the connection. Entering the state spawns the widgets once,
 * tagged with marker components; the per-frame systems find them again through those markers.
 * Account name and password live only in the text fields until a request is made, when the name is
 * also copied into the session. Two small systems keep the remember dot and the create button in
 * step with the options and the session.
 */
#include "client/ui/screens/login.hpp"

#include <fmt/format.h>

#include <string>

#include "client/app/app_state.hpp"
#include "client/app/options.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/node.hpp"
#include "shared/messages.hpp"

namespace client {

namespace {

using engine::Val;

// Display::None takes the node out of the layout, so its neighbours close the gap, while the
// entity stays and can be shown again.
engine::Display shown_when(bool on) {
  return on ? engine::Display::Flex : engine::Display::None;
}

// Nests the row as button, box and dot, with the label beside the box. Only the outer row carries
// PointerState and the action, so that is the entity update_login reads the press from.
void spawn_remember_row(engine::Deferred& commands, engine::Entity root, bool remember) {
  engine::UiNode row;
  row.flex_direction = engine::FlexDirection::Row;
  row.padding = engine::UiRect::all(Val::px(4.0f));
  row.column_gap = Val::px(10.0f);
  row.align_items = engine::AlignItems::Center;
  // Transparent at first: the hover system gives it the idle colour in its first frame.
  const engine::Entity button =
      commands.spawn_child(root, engine::PointerState::None, MenuButton{}, LoginAction::ToggleRemember, row,
                           engine::BorderRadius::all(4.0f), engine::BackgroundColor{NO_COLOUR});

  engine::UiNode box;
  box.width = Val::px(20.0f);
  box.height = Val::px(20.0f);
  box.border = engine::UiRect::all(Val::px(2.0f));
  box.align_items = engine::AlignItems::Center;
  box.justify_content = engine::JustifyContent::Center;
  const engine::Entity box_entity = commands.spawn_child(
      button, box, engine::BackgroundColor{FIELD_BACKGROUND}, engine::BorderColor{FRAME_BORDER});
  // The dot is spawned even when remembering is off, only hidden, so that update_remember_dot has
  // a node to switch later.
  engine::UiNode dot;
  dot.width = Val::px(10.0f);
  dot.height = Val::px(10.0f);
  dot.display = shown_when(remember);
  commands.spawn_child(box_entity, RememberDot{}, dot, engine::BackgroundColor{menu_text()});

  spawn_text(commands, button, "Remember Name", 16.0f, menu_text(0.8f));
}

// Writes the options out at once. Callers check first that remembering is on and the name is not
// empty, because neither is tested here.
void remember(Options& options, const std::string& name) {
  options.saved_name = name;
  options.save();
}

void setup_login(engine::Deferred commands, engine::Resource<const Session> session,
                 engine::Resource<const Options> options) {
  const engine::Entity root = spawn_screen_root(commands);
  spawn_title(commands, root, "Login", 48.0f);
  spawn_text(commands, root, fmt::format("Server: {}", session->server_addr), 14.0f, menu_text(0.6f));

  const engine::Entity account = spawn_text_field(commands, root, "account name", 24, TextFieldKind::Free);
  commands.insert(account, AccountField{});
  // This second TextField takes the place of the one on the field, so placeholder, length limit
  // and kind are repeated and must match the spawn_text_field call above.
  if (options->remember_name && !options->saved_name.empty()) {
    commands.insert(account, TextField{.value = options->saved_name,
                                       .placeholder = "account name",
                                       .max_len = 24,
                                       .kind = TextFieldKind::Free});
  }
  spawn_remember_row(commands, root, options->remember_name);
  commands.insert(spawn_text_field(commands, root, "password", 32, TextFieldKind::Masked), PasswordField{});

  commands.insert(spawn_button(commands, root, "Login"), MenuButton{}, LoginAction::SubmitLogin);
  commands.insert(spawn_button(commands, root, "Create Account"), MenuButton{},
                  LoginAction::SubmitCreateAccount, CreateAccountButton{});
  commands.insert(spawn_button(commands, root, "Back"), MenuButton{}, LoginAction::Back);
  spawn_notice(commands, root);
}

// Both fields are read once, before the presses, so every action of a frame works with the same
// text.
void update_login(MenuPresses<LoginAction> presses,
                  engine::Query<const TextField, engine::With<AccountField>> account_fields,
                  engine::Query<const TextField, engine::With<PasswordField>, engine::Without<AccountField>>
                      password_fields,
                  engine::Resource<NetClient> net, engine::Resource<Session> session,
                  engine::Resource<Options> options,
                  engine::Resource<engine::StateRequest<AppState>> next_state,
                  engine::Resource<const engine::InputState<engine::KeyCode>> keys) {
  const std::string account = first_field_value(account_fields);
  const std::string password = first_field_value(password_fields);

  bool login_wanted = false;
  for (const LoginAction action : actions(presses)) {
    switch (action) {
      case LoginAction::Back:
        net->disconnect();
        next_state->set(AppState::JoinServer);
        break;
      case LoginAction::SubmitLogin:
        // Only noted here, so that the button and the Enter key share the one sending path below
        // the loop.
        login_wanted = true;
        break;
      case LoginAction::SubmitCreateAccount:
        session->account_name = account;
        if (options.read().remember_name && !account.empty()) remember(*options, account);
        net->send(shared::client_message::CreateAccount{.account_name = account, .password = {password}});
        break;
      case LoginAction::ToggleRemember:
        // Switching off also erases the stored name from the options file. Switching on saves just
        // the flag; the name follows with the next login or account request.
        options->remember_name = !options->remember_name;
        if (!options->remember_name) options->saved_name.clear();
        options->save();
        break;
    }
  }

  // An empty account name stops both ways of logging in. An empty password is not held back and
  // goes out as typed.
  if (account.empty()) return;
  if (!login_wanted && !keys->just_pressed(engine::KeyCode::Enter)) return;
  session->account_name = account;
  if (options.read().remember_name) remember(*options, account);
  net->send(shared::client_message::Login{.account_name = account, .password = {password}});
}

void update_remember_dot(engine::Resource<const Options> options,
                         engine::Query<engine::UiNode, engine::With<RememberDot>> dots) {
  const engine::Display wanted = shown_when(options->remember_name);
  for (const auto& [node] : dots) {
    // The node is compared through read() and written only on a difference, so a dot already in
    // the right state is left untouched each frame.
    if (node.read().display != wanted) node->display = wanted;
  }
}

// setup_login spawns the button without looking at the session, so this system is what hides it
// while account creation is closed, and shows it if that changes while the screen is up.
void update_create_button(engine::Resource<const Session> session,
                          engine::Query<engine::UiNode, engine::With<CreateAccountButton>> buttons) {
  const engine::Display wanted = shown_when(session->account_creation_open);
  for (const auto& [node] : buttons) {
    if (node.read().display != wanted) node->display = wanted;
  }
}

}  // namespace

// The three per-frame systems share one run condition, so none of them looks at fields or keys
// outside the login state.
void add_login_screen(engine::App& app) {
  app.add_systems(engine::on_enter(AppState::Login), engine::system<&setup_login>());
  app.add_systems(engine::Update,
                  engine::SystemGroup(engine::system<&update_login>(), engine::system<&update_remember_dot>(),
                                      engine::system<&update_create_button>())
                      .run_if(engine::in_state(AppState::Login)));
}

}  // namespace client
