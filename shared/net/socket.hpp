#pragma once
// The socket calls client and test server share, over BSD sockets (Winsock where it differs): an owned
// descriptor, name resolution, a connect bounded in time, a listening socket, and one non-blocking read or
// write. No system header comes with it, so that what includes it stays free of the platform's names.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/result.hpp"

namespace shared::net {

#ifdef _WIN32
using NativeSocket = uintptr_t;  // SOCKET
inline constexpr NativeSocket INVALID_NATIVE = ~NativeSocket{0};
#else
using NativeSocket = int;
inline constexpr NativeSocket INVALID_NATIVE = -1;
#endif

// An owned socket or, on POSIX, any file descriptor (a pipe end, a log file); closed once, when its owner
// goes.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(NativeSocket native) : native_(native) {}
  Descriptor(Descriptor&& other) noexcept;
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  NativeSocket get() const { return native_; }
  explicit operator bool() const { return native_ != INVALID_NATIVE; }
  // Closes what is owned and takes `native` instead.
  void reset(NativeSocket native = INVALID_NATIVE);

 private:
  NativeSocket native_ = INVALID_NATIVE;
};

// A socket address of any family, kept as the bytes the system reads.
struct SocketAddress {
  alignas(8) std::array<std::byte, 128> storage{};
  uint32_t length = 0;
};

// The addresses in the resolver's order, possibly none.
using Resolved = Result<std::vector<SocketAddress>>;

// Resolves "host:port" (an IPv6 host in brackets) with the platform resolver, IPv4 and IPv6 alike.
Resolved resolve_address(const std::string& address);

// A connected socket in blocking mode.
Result<Descriptor> connect_with_timeout(const SocketAddress& address, std::chrono::milliseconds timeout);

struct Listener {
  Descriptor socket;
  std::string address;  // the bound address as given, e.g. "127.0.0.1"
  uint16_t port = 0;    // the port actually bound (the free one picked for port 0)
};

// A non-blocking listening socket on a numeric IPv4 or IPv6 address; port 0 picks a free port.
Result<Listener> listen_on(const std::string& address, uint16_t port);

struct Accepted {
  Descriptor socket;
  std::string peer;  // "host:port"
};

// The next waiting connection, made non-blocking and without send delay; none when no one waits.
std::optional<Accepted> accept_from(const Listener& listener);

[[nodiscard]] bool set_nonblocking(const Descriptor& socket);
[[nodiscard]] bool set_nodelay(const Descriptor& socket);

enum class WriteStatus : uint8_t { Wrote, WouldBlock, Interrupted, Failed };

struct WriteOutcome {
  WriteStatus status = WriteStatus::Wrote;
  std::size_t count = 0;
  std::string message;  // the system's text when Failed
};

// One non-blocking send; never raises SIGPIPE.
[[nodiscard]] WriteOutcome write_some(NativeSocket socket, std::span<const uint8_t> bytes);

}  // namespace shared::net
