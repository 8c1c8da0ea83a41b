#include "client/ui/screens/join.hpp"

#include <fmt/format.h>

namespace client {

std::string typed_address(std::string_view typed) {
  std::string address(typed.empty() ? LOCAL_ADDRESS : typed);
  if (address.find(':') == std::string::npos) address += fmt::format(":{}", DEFAULT_PORT);
  return address;
}

void connect_to(NetClient& net, Session& session, const std::string& address) {
  session.server_addr = address;
  session.notice = "Connecting...";
  net.connect(address);
}

void setup_join_server(engine::Deferred commands, engine::Resource<const PublicServer> public_server) {
  const engine::Entity root = spawn_screen_root(commands);
  spawn_title(commands, root, "Join Server", 48.0f);
  commands.insert(spawn_menu_button(commands, root, public_server->host), MenuButton{},
                  MenuAction::PublicServer);
  commands.insert(spawn_menu_button(commands, root, "Local Server"), MenuButton{}, MenuAction::LocalServer);
  commands.insert(spawn_text_field(commands, root, "server ip (e.g. 127.0.0.1)", 64, TextFieldKind::Address),
                  IpField{});
  commands.insert(spawn_menu_button(commands, root, "Connect"), MenuButton{}, MenuAction::Connect);
  commands.insert(spawn_menu_button(commands, root, "Back"), MenuButton{}, MenuAction::Back);
  spawn_notice(commands, root);
}

void update_join_server(MenuPresses presses, engine::Query<const TextField, engine::With<IpField>> fields,
                        engine::Resource<NetClient> net, engine::Resource<Session> session,
                        engine::Resource<engine::StateRequest<AppState>> next_state,
                        engine::Resource<const engine::InputState<engine::KeyCode>> keys,
                        engine::Resource<const PublicServer> public_server) {
  const auto typed = [&] { return typed_address(first_field_value(fields)); };
  for (const MenuAction action : actions(presses)) {
    switch (action) {
      case MenuAction::Connect:
        connect_to(*net, *session, typed());
        break;
      case MenuAction::LocalServer:
        connect_to(*net, *session, fmt::format("{}:{}", LOCAL_ADDRESS, DEFAULT_PORT));
        break;
      case MenuAction::PublicServer:
        connect_to(*net, *session, fmt::format("{}:{}", public_server->host, DEFAULT_PORT));
        break;
      case MenuAction::Back:
        next_state->set(AppState::Intro);
        break;
      default:
        break;
    }
  }
  if (keys->just_pressed(engine::KeyCode::Enter)) connect_to(*net, *session, typed());

  if (net.read().connected()) {
    next_state->set(AppState::Login);
    return;
  }
  if (const auto& error = net.read().error()) {
    session->notice = fmt::format("Connection failed: {}", *error);
    net->clear_error();
  }
}

void cleanup_join_server(engine::Resource<NetClient> net) {
  if (net.read().connecting()) net->disconnect();
}

}  // namespace client
