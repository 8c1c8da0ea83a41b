#pragma once
// The login screen: account name (optionally remembered in the options file), masked password, login or
// account creation when the server allows it. It only sends requests; the dispatcher applies the answers.

#include "client/app/app_state.hpp"
#include "client/net/net.hpp"
#include "client/app/options.hpp"
#include "client/app/state.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/node.hpp"

namespace client {

struct AccountField {};
struct PasswordField {};
struct RememberDot {};
struct CreateAccountButton {};

void setup_login(engine::Deferred commands, engine::Resource<const Session> session,
                 engine::Resource<const Options> options);
void update_login(MenuPresses presses,
                  engine::Query<const TextField, engine::With<AccountField>> account_fields,
                  engine::Query<const TextField, engine::With<PasswordField>, engine::Without<AccountField>>
                      password_fields,
                  engine::Resource<NetClient> net, engine::Resource<Session> session,
                  engine::Resource<Options> options,
                  engine::Resource<engine::StateRequest<AppState>> next_state,
                  engine::Resource<const engine::InputState<engine::KeyCode>> keys);
void update_remember_dot(engine::Resource<const Options> options,
                         engine::Query<engine::UiNode, engine::With<RememberDot>> dots);
void update_create_button(engine::Resource<const Session> session,
                          engine::Query<engine::UiNode, engine::With<CreateAccountButton>> buttons);

}  // namespace client
