#pragma once
// The server choice: the public server, the local one, or a typed address. Starts the connection, shows its
// progress and failure in the notice line, and moves on to the login screen once the connection stands.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/app/app_fwd.hpp"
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
enum class JoinAction : uint8_t { PublicServer, LocalServer, Connect, Back };

class NetClient;
struct Session;

// What "Connect" and Enter connect to: empty means the local server, no colon means the default port.
std::string typed_address(std::string_view typed);

void connect_to(NetClient& net, Session& session, const std::string& address);

void add_join_screen(engine::App& app);

}  // namespace client
