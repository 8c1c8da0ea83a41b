#pragma once
// What client and server must agree on before the first frame: the protocol they speak and where the
// server listens unless told otherwise.

#include <cstdint>
#include <string_view>

namespace shared::net {

// The server announces its version in ConnectOk; a client of another version stops there.
inline constexpr std::string_view PROTOCOL_VERSION = "0.19.0";
inline constexpr uint16_t DEFAULT_PORT = 25000;

}  // namespace shared::net
