/*
 * Resolves, connects, listens, accepts and sends over TCP, and hands socket errors back as values.
 * A client turns text into SocketAddress copies and passes one to connect_with_timeout; a server
 * calls listen_on and then accept_from on the listener it got. The functions that start either
 * path call start_winsock first, while accepting and sending rely on that having happened. New
 * sockets go straight into a Descriptor, so an early return closes them.
 */
#include "shared/net/socket.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include "shared/net/platform.hpp"

#ifdef _WIN32
#include <mutex>
#endif

namespace shared::net {

#ifdef _WIN32

void platform::start_winsock() {
  // call_once lets several threads arrive here together: one runs the start-up, the others wait
  // for it, and later calls do nothing.
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

std::string platform::system_text(int code) {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(code), 0, text, sizeof(text), nullptr);
  // A length of 0 means the system has no text for the code, so the message stays empty and the
  // numbered fallback below is used. Otherwise the line break that system messages end with is
  // trimmed.
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? "socket error " + std::to_string(code) : message;
}

#endif

namespace {

using namespace platform;

// address_of casts the raw bytes to a sockaddr and family_of copies a whole sockaddr_storage out
// of them, so the array must be at least that large and as strictly aligned.
static_assert(sizeof(sockaddr_storage) <= sizeof(SocketAddress::storage));
static_assert(alignof(sockaddr_storage) <= alignof(SocketAddress));

const sockaddr* address_of(const SocketAddress& address) {
  return reinterpret_cast<const sockaddr*>(address.storage.data());
}

int family_of(const SocketAddress& address) {
  // Copying into a real sockaddr_storage reads the family without accessing the byte array through
  // another type.
  sockaddr_storage storage{};
  std::memcpy(&storage, address.storage.data(), sizeof storage);
  return storage.ss_family;
}

bool set_blocking_mode(NativeSocket socket, bool blocking) {
#ifdef _WIN32
  u_long nonblocking = blocking ? 0 : 1;
  return ::ioctlsocket(static_cast<SOCKET>(socket), FIONBIO, &nonblocking) == 0;
#else
  // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
  // O_NONBLOCK changes.
  const int flags = ::fcntl(socket, F_GETFL, 0);
  if (flags < 0) return false;
  const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(socket, F_SETFL, wanted) == 0;
#endif
}

// "what: the system's reason", for the calls whose name tells the reader where it failed.
Failure system_failure(const char* what) {
  return {fmt::format("{}: {}", what, system_text(last_error()))};
}

// Splits "host:port" at its last colon; an IPv6 host loses its brackets.
std::optional<std::pair<std::string, std::string>> split_host_port(const std::string& address) {
  // The last colon is the separator because an IPv6 host has colons of its own: "[::1]:25000"
  // gives "[::1]" and "25000", and the host then becomes "::1".
  const auto colon = address.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = address.substr(0, colon);
  std::string port = address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // The order matters: all_of accepts an empty string, so that is tested first, and stoul runs
  // only on one to five digits, where it cannot throw. "65535" passes and "65536" is refused.
  if (port.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      port.size() > 5 || std::stoul(port) > 65535) {
    return std::nullopt;
  }
  return std::pair{std::move(host), std::move(port)};
}

struct FreeAddresses {
  void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};
using Addresses = std::unique_ptr<addrinfo, FreeAddresses>;

// Numeric addresses only: a server binds exactly what it is told, never a looked-up name.
Addresses numeric_address(const std::string& host, uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // An empty pointer stands for every getaddrinfo failure; the error code itself is dropped.
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return nullptr;
  return Addresses(found);
}

std::string peer_text(const sockaddr_storage& address, socklen_t length) {
  // The numeric flags avoid a reverse name lookup, which could hold up the accepting thread. An
  // IPv6 host is written without brackets.
  char host[NI_MAXHOST] = {};
  char port[NI_MAXSERV] = {};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return "?";
  }
  return fmt::format("{}:{}", host, port);
}

}  // namespace

// The source is left with INVALID_NATIVE, so its destructor closes nothing and the socket keeps
// one owner.
Descriptor::Descriptor(Descriptor&& other) noexcept : native_(std::exchange(other.native_, INVALID_NATIVE)) {}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) reset(std::exchange(other.native_, INVALID_NATIVE));
  return *this;
}

void Descriptor::reset(NativeSocket native) {
  // The destructor also comes through here, and a moved-from or empty object skips the close. The
  // old socket is closed before the new one is stored, so `native` must not be the one already
  // held.
  if (native_ != INVALID_NATIVE) close_native(native_);
  native_ = native;
}

Resolved resolve_address(const std::string& address) {
  start_winsock();
  const auto parts = split_host_port(address);
  if (!parts) return Failure{"invalid socket address"};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int code = ::getaddrinfo(parts->first.c_str(), parts->second.c_str(), &hints, &found);
  if (code != 0) {
#ifdef _WIN32
    return Failure{system_text(code)};
#else
    // EAI_SYSTEM means the real reason is in errno; the other codes are getaddrinfo's own numbers,
    // which only gai_strerror can translate.
    return Failure{code == EAI_SYSTEM ? system_text(errno) : std::string(::gai_strerror(code))};
#endif
  }
  // Frees the resolver's list on return, which is why each address is copied out below instead of
  // being pointed to.
  const Addresses owned(found);
  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    // Skips an entry larger than the storage is checked to hold, so the memcpy stays in bounds.
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress one;
    std::memcpy(one.storage.data(), entry->ai_addr, entry->ai_addrlen);
    one.length = static_cast<uint32_t>(entry->ai_addrlen);
    addresses.push_back(one);
  }
  return addresses;
}

Result<Descriptor> connect_with_timeout(const SocketAddress& address, std::chrono::milliseconds timeout) {
  start_winsock();
  Descriptor socket(::socket(family_of(address), SOCK_STREAM, IPPROTO_TCP));
  if (!socket) return Failure{system_text(last_error())};
  // In non-blocking mode connect returns at once and the wait moves to poll, where it can be
  // bounded.
  if (!set_blocking_mode(socket.get(), false)) return Failure{system_text(last_error())};
  if (::connect(socket.get(), address_of(address), static_cast<socklen_t>(address.length)) != 0) {
    const int code = last_error();
    if (code != IN_PROGRESS) return Failure{system_text(code)};
    // A fixed deadline keeps interruptions from stretching the wait: with a timeout of 1000 ms and
    // a signal after 300, the next poll gets at most 700.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // The division truncates, so less than a millisecond left counts as none and ends the wait.
      if (left.count() <= 0) return Failure{system_text(TIMED_OUT)};
      PollFd fd{};
      fd.fd = socket.get();
      fd.events = POLLOUT;
      const int ready = poll_one(&fd, static_cast<int>(std::min<int64_t>(left.count(), INT_MAX)));
      if (ready < 0) {
        if (last_error() == INTERRUPTED) continue;
        return Failure{system_text(last_error())};
      }
      if (ready == 0) return Failure{system_text(TIMED_OUT)};
      // Poll also wakes when the connect has failed, so readiness alone proves nothing; SO_ERROR
      // holds the outcome, with 0 for connected.
      int failure = 0;
      socklen_t size = sizeof(failure);
      if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &size) != 0) {
        return Failure{system_text(last_error())};
      }
      if (failure != 0) return Failure{system_text(failure)};
      break;
    }
  }
  if (!set_blocking_mode(socket.get(), true)) return Failure{system_text(last_error())};
  return socket;
}

Result<Listener> listen_on(const std::string& address, uint16_t port) {
  start_winsock();
  const Addresses found = numeric_address(address, port);
  if (!found) return Failure{fmt::format("not a numeric address: {}", address)};
#ifdef _WIN32
  Descriptor socket(::socket(found->ai_family, found->ai_socktype, found->ai_protocol));
#else
  // Setting close-on-exec at creation leaves no moment in which another thread's fork and exec
  // could inherit the socket.
  Descriptor socket(::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol));
#endif
  if (!socket) return system_failure("socket");
  const int one = 1;
  // A restarted server takes its port back at once, whatever connections of the last run still linger.
  ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
  if (::bind(socket.get(), found->ai_addr, static_cast<socklen_t>(found->ai_addrlen)) != 0) {
    return system_failure("bind");
  }
  if (::listen(socket.get(), 256) != 0) return system_failure("listen");
  // With a non-blocking listener, accept_from returns at once when the queue is empty.
  if (!set_blocking_mode(socket.get(), false)) return system_failure("fcntl");

  // The system is asked for the bound port because a request for port 0 leaves the choice to it.
  // The port sits at a family-specific place in network byte order, hence the two casts and ntohs.
  sockaddr_storage local{};
  socklen_t length = sizeof local;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return system_failure("getsockname");
  }
  const uint16_t actual = local.ss_family == AF_INET6
                              ? ntohs(reinterpret_cast<const sockaddr_in6&>(local).sin6_port)
                              : ntohs(reinterpret_cast<const sockaddr_in&>(local).sin_port);
  return Listener{std::move(socket), address, actual};
}

std::optional<Accepted> accept_from(const Listener& listener) {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  auto* into = reinterpret_cast<sockaddr*>(&peer);
#ifdef _WIN32
  Descriptor socket(::accept(listener.socket.get(), into, &length));
  // The mode takes a second call here; if that fails, the Descriptor closes the accepted
  // connection.
  if (!socket || !set_blocking_mode(socket.get(), false)) return std::nullopt;
#else
  Descriptor socket(::accept4(listener.socket.get(), into, &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
  // Any accept error ends here too, so an empty result does not tell a caller why there is no
  // connection.
  if (!socket) return std::nullopt;
#endif
  (void)set_nodelay(socket);  // small answers only leave late without it; not a reason to refuse the peer
  return Accepted{std::move(socket), peer_text(peer, length)};
}

bool set_nonblocking(const Descriptor& socket) {
  return set_blocking_mode(socket.get(), false);
}

bool set_nodelay(const Descriptor& socket) {
  const int on = 1;
  return ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                      sizeof(on)) == 0;
}

WriteOutcome write_some(NativeSocket socket, std::span<const uint8_t> bytes) {
#ifdef _WIN32
  // Winsock takes the length as an int, so a larger span is cut to INT_MAX and the returned count
  // tells the caller where to go on.
  const int size = static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX));
  const int sent = ::send(static_cast<SOCKET>(socket), reinterpret_cast<const char*>(bytes.data()), size, 0);
#else
  const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
#endif
  // The count may be less than the span; FrameWriter::flush advances by it and calls again.
  if (sent >= 0) return {WriteStatus::Wrote, static_cast<size_t>(sent), {}};
  const int code = last_error();
  // POSIX lets EAGAIN and EWOULDBLOCK be different numbers, so both are tested.
  if (code == WOULD_BLOCK || code == EAGAIN) return {WriteStatus::WouldBlock, 0, {}};
  if (code == INTERRUPTED) return {WriteStatus::Interrupted, 0, {}};
  return {WriteStatus::Failed, 0, system_text(code)};
}

}  // namespace shared::net
