/*
 * Lets the player choose a server and follows the connection attempt until it succeeds or fails.
 * The public, local and typed choices all go through `connect_to`, which records the address and
 * notice in the session and starts the attempt. The update system then watches `NetClient` each
 * frame: a connection leads to the login state, an error becomes the notice. Leaving the screen in
 * the middle of an attempt ends that attempt.
 */
#include "client/ui/screens/join.hpp"

#include <fmt/format.h>

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/net/net_sets.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/input_state.hpp"

namespace client {

std::string typed_address(std::string_view typed) {
  std::string address(typed.empty() ? LOCAL_ADDRESS : typed);
  if (address.find(':') == std::string::npos) address += fmt::format(":{}", DEFAULT_PORT);
  return address;
}

// The notice is replaced at once, so an earlier failure message does not stay up during the new
// attempt.
void connect_to(NetClient& net, Session& session, const std::string& address) {
  session.server_addr = address;
  session.notice = "Connecting...";
  net.connect(address);
}

namespace {

void setup_join_server(engine::Deferred commands, engine::Resource<const PublicServer> public_server) {
  const engine::Entity root = spawn_screen_root(commands);
  spawn_title(commands, root, "Join Server", 48.0f);
  // The caption is the same host that the press later connects to, both read from `PublicServer`.
  commands.insert(spawn_button(commands, root, public_server->host), MenuButton{}, JoinAction::PublicServer);
  commands.insert(spawn_button(commands, root, "Local Server"), MenuButton{}, JoinAction::LocalServer);
  // `IpField` marks the field so that the update system reads its text and no other.
  commands.insert(spawn_text_field(commands, root, "server ip (e.g. 127.0.0.1)", 64, TextFieldKind::Address),
                  IpField{});
  commands.insert(spawn_button(commands, root, "Connect"), MenuButton{}, JoinAction::Connect);
  commands.insert(spawn_button(commands, root, "Back"), MenuButton{}, JoinAction::Back);
  spawn_notice(commands, root);
}

void update_join_server(MenuPresses<JoinAction> presses,
                        engine::Query<const TextField, engine::With<IpField>> fields,
                        engine::Resource<NetClient> net, engine::Resource<Session> session,
                        engine::Resource<engine::StateRequest<AppState>> next_state,
                        engine::Resource<const engine::InputState<engine::KeyCode>> keys,
                        engine::Resource<const PublicServer> public_server) {
  // A lambda, so the field is read only when Connect or Enter needs it.
  const auto typed = [&] { return typed_address(first_field_value(fields)); };
  for (const JoinAction action : actions(presses)) {
    switch (action) {
      case JoinAction::Connect:
        connect_to(*net, *session, typed());
        break;
      case JoinAction::LocalServer:
        connect_to(*net, *session, fmt::format("{}:{}", LOCAL_ADDRESS, DEFAULT_PORT));
        break;
      case JoinAction::PublicServer:
        connect_to(*net, *session, fmt::format("{}:{}", public_server->host, DEFAULT_PORT));
        break;
      case JoinAction::Back:
        next_state->set(AppState::Intro);
        break;
    }
  }
  // Enter does the same as the Connect button: with an empty field it connects to the local
  // server.
  if (keys->just_pressed(engine::KeyCode::Enter)) connect_to(*net, *session, typed());

  // Tested every frame, not just after a press, because the attempt finishes some frames after it
  // was started.
  if (net.read().connected()) {
    next_state->set(AppState::Login);
    return;
  }
  if (const auto& error = net.read().error()) {
    session->notice = fmt::format("Connection failed: {}", *error);
    // Clearing the error makes it reported once; left in place, it would overwrite the
    // "Connecting..." of the next attempt.
    net->clear_error();
  }
}

// Runs on every way out of this state, including the one to login. Only an unfinished attempt is
// cut off; an established connection must survive, as the login state is entered on the strength
// of it.
void cleanup_join_server(engine::Resource<NetClient> net) {
  if (net.read().connecting()) net->disconnect();
}

}  // namespace

void add_join_screen(engine::App& app) {
  // A `PublicServer` inserted earlier takes precedence over this default.
  app.insert_resource_if_absent(PublicServer{});
  app.add_systems(engine::on_enter(AppState::JoinServer), engine::system<&setup_join_server>());
  app.add_systems(engine::on_exit(AppState::JoinServer), engine::system<&cleanup_join_server>());
  // After the poll and before the dispatcher, so that a failed connect shows as "Connection failed".
  // Screens also run without a connection (tests of the menus alone), so the two sets may be empty.
  app.declare_set<NetPollSet>().declare_set<DispatchSet>();
  app.add_systems(engine::Update,
                  engine::system<&update_join_server>().after<NetPollSet>().before<DispatchSet>().run_if(
                      engine::in_state(AppState::JoinServer)));
}

}  // namespace client
