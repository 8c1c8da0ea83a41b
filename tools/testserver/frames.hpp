#pragma once
// The shared framing as the server side uses it: client requests in, server messages out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/net/frames.hpp"
#include "shared/proto.hpp"

namespace testserver {

struct Received {
  std::vector<shared::ClientMessage> messages;
  bool open = true;   // false: the peer closed the connection
  std::string error;  // set when the connection must end: a read failure or a frame that cannot be decoded
};

// Reads what the non-blocking socket has ready and cuts every complete frame off what arrived.
Received receive_requests(shared::net::NativeSocket socket,
                          shared::net::FrameReader<shared::ClientMessage>& reader);

std::vector<uint8_t> frame_of(const shared::ServerMessage& message);

// The variant names, as scripts and log lines spell them: "Login", "WorldState", ...
std::string_view client_kind_name(size_t index);
std::string_view server_kind_name(size_t index);
// The variant index of a name; none for a name that is no variant.
std::optional<size_t> client_kind_index(std::string_view name);
std::optional<size_t> server_kind_index(std::string_view name);

}  // namespace testserver
