#pragma once
// A connected socket seen as the byte stream `read_into` drains. It does not own the socket: the connection
// that opened it closes it.

#include <cstdint>
#include <span>

#include "shared/proto.hpp"

namespace shared {

#ifdef _WIN32
using NativeSocket = uintptr_t;  // SOCKET
#else
using NativeSocket = int;
#endif

struct SocketStream {
  NativeSocket socket;

  // One non-blocking receive into `into`.
  StreamRead read_some(std::span<uint8_t> into);
};

static_assert(ByteStream<SocketStream>);

}  // namespace shared
