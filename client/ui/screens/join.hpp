#pragma once
// The server choice: the public server, the local one, or a typed address. Starts the connection, shows its
// progress and failure in the notice line, and moves on to the login screen once the connection stands.

#include <cstdint>
#include <string>
#include <string_view>

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/input_state.hpp"
#include "shared/net/protocol.hpp"

namespace client {

using shared::net::DEFAULT_PORT;
inline constexpr std::string_view LOCAL_ADDRESS = "127.0.0.1";

// The public game server's host name: a setting, also the caption of its button. The default never resolves
// until a real public server exists.
struct PublicServer {
  std::string host = "play.tovrane.invalid";
};

struct IpField {};

// What "Connect" and Enter connect to: empty means the local server, no colon means the default port.
std::string typed_address(std::string_view typed);

void connect_to(NetClient& net, Session& session, const std::string& address);

void setup_join_server(engine::Deferred commands, engine::Resource<const PublicServer> public_server);
void update_join_server(MenuPresses presses, engine::Query<const TextField, engine::With<IpField>> fields,
                        engine::Resource<NetClient> net, engine::Resource<Session> session,
                        engine::Resource<engine::StateRequest<AppState>> next_state,
                        engine::Resource<const engine::InputState<engine::KeyCode>> keys,
                        engine::Resource<const PublicServer> public_server);
void cleanup_join_server(engine::Resource<NetClient> net);

}  // namespace client
