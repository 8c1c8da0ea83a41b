/*
 * Opens TCP sockets on numeric addresses, for listening and for connecting, and makes the pipe
 * that interrupts a poll. Both kinds of socket start in endpoint_for(), which resolves the address
 * and creates the descriptor; the callers then bind or connect it. Each descriptor goes into an Fd
 * at once, so an early return on failure closes it.
 */
#include "tools/testserver/socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fmt/format.h>

namespace testserver {

namespace {

// Reads errno, so it has to be called before anything else can change it; the failing returns
// build this text before their Fd is closed.
std::string system_error(const char* what) {
  return fmt::format("{}: {}", what, std::strerror(errno));
}

// Small writes then leave at once instead of waiting to be merged. The result is ignored, as a
// failure costs only latency.
void set_nodelay(int fd) {
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The numeric flags prevent a reverse name lookup, which could block the caller. An IPv6 peer
// reads like ::1:40312, without brackets.
std::string peer_text(const sockaddr_storage& address) {
  char host[NI_MAXHOST] = {};
  char port[NI_MAXSERV] = {};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, host, sizeof host, port,
                  sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return "?";
  }
  return fmt::format("{}:{}", host, port);
}

struct FreeAddresses {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using Addresses = std::unique_ptr<addrinfo, FreeAddresses>;

// Numeric addresses only: the server binds exactly what it is told, never a looked-up name.
Addresses numeric_address(const std::string& host, uint16_t port, bool passive) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return nullptr;
  return Addresses(found);
}

// A stream socket for the first numeric address of host:port.
struct Endpoint {
  // Kept with the socket because bind and connect still read the address, which is freed along
  // with this list.
  Addresses address;
  Fd fd;
};

SocketResult<Endpoint> endpoint_for(const std::string& host, uint16_t port, bool passive) {
  Addresses address = numeric_address(host, port, passive);
  if (!address) return {std::nullopt, fmt::format("not a numeric address: {}", host)};
  Fd fd(socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol));
  if (!fd.valid()) return {std::nullopt, system_error("socket")};
  return {Endpoint{std::move(address), std::move(fd)}, {}};
}

}  // namespace

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool set_nonblocking(int fd) {
  // The present flags are read first so that setting one does not clear the others.
  const int flags = fcntl(fd, F_GETFL, 0);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

SocketResult<Listener> listen_on(const std::string& address, uint16_t port) {
  SocketResult<Endpoint> endpoint = endpoint_for(address, port, true);
  if (!endpoint.value) return {std::nullopt, endpoint.error};
  Fd fd = std::move(endpoint.value->fd);
  const int one = 1;
  // Has to come before bind; it lets a restarted server take its port again while old connections
  // are still in TIME_WAIT.
  setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const addrinfo& found = *endpoint.value->address;
  if (bind(fd.get(), found.ai_addr, found.ai_addrlen) != 0) return {std::nullopt, system_error("bind")};
  if (listen(fd.get(), 256) != 0) return {std::nullopt, system_error("listen")};
  // Otherwise a caller that accepts until none is left would hang on the last call.
  if (!set_nonblocking(fd.get())) return {std::nullopt, system_error("fcntl")};

  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return {std::nullopt, system_error("getsockname")};
  }
  // The port is stored in network byte order: 8080 is the bytes 1f 90, which a little-endian
  // machine would read as 36895 without ntohs.
  const uint16_t actual = local.ss_family == AF_INET6
                              ? ntohs(reinterpret_cast<const sockaddr_in6&>(local).sin6_port)
                              : ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port);
  return {Listener{std::move(fd), address, actual}, {}};
}

// The flags are passed to accept4 because Linux does not hand the listener's non-blocking mode on
// to accepted sockets. Any failure gives none, not just an empty queue.
std::optional<Accepted> accept_from(const Listener& listener) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  Fd fd(
      accept4(listener.fd.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  set_nodelay(fd.get());
  return Accepted{std::move(fd), peer_text(peer)};
}

SocketResult<Fd> connect_to(const std::string& host, uint16_t port) {
  SocketResult<Endpoint> endpoint = endpoint_for(host, port, false);
  if (!endpoint.value) return {std::nullopt, endpoint.error};
  Fd fd = std::move(endpoint.value->fd);
  const addrinfo& found = *endpoint.value->address;
  if (connect(fd.get(), found.ai_addr, found.ai_addrlen) != 0) return {std::nullopt, system_error("connect")};
  set_nodelay(fd.get());
  return {std::move(fd), {}};
}

std::optional<WakePipe> WakePipe::make() {
  int ends[2];
  // Both ends are non-blocking: wake() must not stall on a full pipe, and drain() relies on a read
  // failing once the pipe is empty.
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return std::nullopt;
  return WakePipe{Fd(ends[0]), Fd(ends[1])};
}

void WakePipe::wake() const {
  const char byte = 1;
  // The result does not matter when the pipe is full, since the read end is then readable already.
  [[maybe_unused]] const auto written = ::write(write_end.get(), &byte, 1);
}

void WakePipe::drain() const {
  char scratch[64];
  // Reads until nothing is left, so many wakes count as one; a leftover byte would make the next
  // poll return immediately.
  while (::read(read_end.get(), scratch, sizeof scratch) > 0) {
  }
}

}  // namespace testserver
