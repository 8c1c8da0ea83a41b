#pragma once
// The few socket calls the network client needs, over BSD sockets (Winsock where it differs): an owned
// socket, name resolution, a connect bounded in time, non-blocking writes and the two socket options.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/socket.h>
#endif

#include "shared/socket_stream.hpp"

namespace client {

// An owned TCP socket, closed when its owner goes.
class TcpSocket {
 public:
  TcpSocket() = default;
  explicit TcpSocket(shared::NativeSocket socket) : socket_(socket) {}
  TcpSocket(TcpSocket&& other) noexcept;
  TcpSocket& operator=(TcpSocket&& other) noexcept;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;
  ~TcpSocket() { close(); }

  shared::NativeSocket native() const { return socket_; }
  explicit operator bool() const { return socket_ != INVALID; }
  void close();

#ifdef _WIN32
  static constexpr shared::NativeSocket INVALID = static_cast<shared::NativeSocket>(INVALID_SOCKET);
#else
  static constexpr shared::NativeSocket INVALID = -1;
#endif

 private:
  shared::NativeSocket socket_ = INVALID;
};

struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

// Either the addresses in the resolver's order (possibly none) or the resolver's error text.
struct Resolved {
  std::vector<SocketAddress> addresses;
  std::optional<std::string> error;
};

// Resolves "host:port" (an IPv6 host in brackets) with the platform resolver, IPv4 and IPv6 alike.
Resolved resolve_address(const std::string& address);

// Either the connected socket (in blocking mode) or the system's error text.
using Connected = std::variant<TcpSocket, std::string>;

Connected connect_with_timeout(const SocketAddress& address, std::chrono::milliseconds timeout);

enum class WriteStatus : uint8_t { Wrote, WouldBlock, Interrupted, Failed };

struct WriteOutcome {
  WriteStatus status = WriteStatus::Wrote;
  std::size_t count = 0;
  std::string message;  // the system's text when Failed
};

// One non-blocking send; never raises SIGPIPE.
WriteOutcome write_some(const TcpSocket& socket, std::span<const uint8_t> bytes);

bool set_nonblocking(const TcpSocket& socket);
bool set_nodelay(const TcpSocket& socket);

}  // namespace client
