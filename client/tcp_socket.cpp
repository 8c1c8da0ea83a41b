/*
 * Wraps the platform's socket calls so that everything after the platform block is written once
 * for Winsock and POSIX. An address string is split and resolved into socket addresses; each can
 * go to the timed connect, which gives back an owned socket in blocking mode or the system's error
 * text. A caller that wants non-blocking writes has to call set_nonblocking before write_some.
 * Resolving and connecting start Winsock themselves, while writes and options rely on a socket
 * that already exists.
 */
#include "client/tcp_socket.hpp"

#ifdef _WIN32
#include <mutex>
#else
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace client {

namespace {

#ifdef _WIN32

void start_winsock() {
  static std::once_flag once;
  // Resolving and connecting may both arrive here, from different threads; call_once runs the
  // startup a single time and makes the others wait for it.
  std::call_once(once, [] {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

std::string system_text(int code) {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(code), 0, text, sizeof(text), nullptr);
  std::string message(text, length);
  // System messages end in a line break, which would spoil a one-line error text. A code without a
  // message gives length 0 and falls back to its number, as in "socket error 12345".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? "socket error " + std::to_string(code) : message;
}
int last_error() { return WSAGetLastError(); }
constexpr int WOULD_BLOCK = WSAEWOULDBLOCK;
// Winsock reports a non-blocking connect under way as WSAEWOULDBLOCK, where POSIX has EINPROGRESS.
constexpr int IN_PROGRESS = WSAEWOULDBLOCK;
constexpr int INTERRUPTED = WSAEINTR;
constexpr int TIMED_OUT = WSAETIMEDOUT;
void close_native(shared::NativeSocket socket) { ::closesocket(static_cast<SOCKET>(socket)); }
using PollFd = WSAPOLLFD;
int poll_one(PollFd* fd, int timeout_ms) { return ::WSAPoll(fd, 1, timeout_ms); }

#else

void start_winsock() {}
std::string system_text(int code) { return std::strerror(code); }
int last_error() { return errno; }
constexpr int WOULD_BLOCK = EWOULDBLOCK;
constexpr int IN_PROGRESS = EINPROGRESS;
constexpr int INTERRUPTED = EINTR;
constexpr int TIMED_OUT = ETIMEDOUT;
void close_native(shared::NativeSocket socket) { ::close(socket); }
using PollFd = pollfd;
int poll_one(PollFd* fd, int timeout_ms) { return ::poll(fd, 1, timeout_ms); }

#endif

bool set_blocking_mode(shared::NativeSocket socket, bool blocking) {
#ifdef _WIN32
  u_long nonblocking = blocking ? 0 : 1;
  return ::ioctlsocket(static_cast<SOCKET>(socket), FIONBIO, &nonblocking) == 0;
#else
  // F_SETFL replaces all status flags, so the current ones are read first and only O_NONBLOCK
  // changes.
  const int flags = ::fcntl(socket, F_GETFL, 0);
  if (flags < 0) return false;
  const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(socket, F_SETFL, wanted) == 0;
#endif
}

// Splits "host:port" at its last colon; an IPv6 host loses its brackets.
std::optional<std::pair<std::string, std::string>> split_host_port(const std::string& address) {
  // The last colon starts the port, since an IPv6 host has colons of its own: "[::1]:7000" gives
  // "::1" and "7000".
  const auto colon = address.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  std::string host = address.substr(0, colon);
  std::string port = address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // The order matters: stoul throws on text without digits and on numbers too large for it, so the
  // digit and length checks come first. "65535" passes, "65536" does not.
  if (port.empty() || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
      port.size() > 5 || std::stoul(port) > 65535) {
    return std::nullopt;
  }
  return std::pair{std::move(host), std::move(port)};
}

}  // namespace

// The source is left at INVALID, so its destructor closes nothing and the handle keeps one owner.
TcpSocket::TcpSocket(TcpSocket&& other) noexcept : socket_(std::exchange(other.socket_, INVALID)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
  // Without this check a self-move would close the very socket it should keep.
  if (this != &other) {
    close();
    socket_ = std::exchange(other.socket_, INVALID);
  }
  return *this;
}

void TcpSocket::close() {
  // The member is cleared as the handle is taken, so a second close or the destructor finds
  // nothing to do.
  if (socket_ != INVALID) close_native(std::exchange(socket_, INVALID));
}

Resolved resolve_address(const std::string& address) {
  start_winsock();
  const auto parts = split_host_port(address);
  if (!parts) return {{}, "invalid socket address"};
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Fixing type and protocol keeps the resolver from listing an address once per socket type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const int code = ::getaddrinfo(parts->first.c_str(), parts->second.c_str(), &hints, &found);
  if (code != 0) {
#ifdef _WIN32
    return {{}, system_text(code)};
#else
    // getaddrinfo has its own error codes; only EAI_SYSTEM means that the reason is in errno.
    return {{}, code == EAI_SYSTEM ? system_text(errno) : std::string(::gai_strerror(code))};
#endif
  }
  Resolved resolved;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    // An entry larger than the storage would overrun the copy below. Copying also lets the
    // resolver's list be freed before returning.
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress one;
    std::memcpy(&one.storage, entry->ai_addr, entry->ai_addrlen);
    one.length = static_cast<socklen_t>(entry->ai_addrlen);
    resolved.addresses.push_back(one);
  }
  ::freeaddrinfo(found);
  return resolved;
}

Connected connect_with_timeout(const SocketAddress& address, std::chrono::milliseconds timeout) {
  start_winsock();
  // Every early return closes the socket through this owner, after the error text has been built,
  // so closing cannot overwrite the error code.
  TcpSocket socket(::socket(address.storage.ss_family, SOCK_STREAM, IPPROTO_TCP));
  if (!socket) return system_text(last_error());
  // In non-blocking mode connect returns at once, which leaves the waiting to the poll below and
  // its timeout.
  if (!set_blocking_mode(socket.native(), false)) return system_text(last_error());
  if (::connect(socket.native(), reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
    const int code = last_error();
    if (code != IN_PROGRESS) return system_text(code);
    // A fixed deadline keeps interruptions from stretching the wait: interrupted 3 s into a 4 s
    // timeout, the next poll gets at most 1 s.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return system_text(TIMED_OUT);
      PollFd fd{};
      fd.fd = socket.native();
      fd.events = POLLOUT;
      const int ready = poll_one(&fd, static_cast<int>(std::min<int64_t>(left.count(), INT_MAX)));
      if (ready < 0) {
        if (last_error() == INTERRUPTED) continue;
        return system_text(last_error());
      }
      if (ready == 0) return system_text(TIMED_OUT);
      // Writable only means that the attempt has ended; SO_ERROR tells how, with 0 for connected.
      int failure = 0;
      socklen_t size = sizeof(failure);
      if (::getsockopt(socket.native(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &size) != 0) {
        return system_text(last_error());
      }
      if (failure != 0) return system_text(failure);
      break;
    }
  }
  if (!set_blocking_mode(socket.native(), true)) return system_text(last_error());
  return socket;
}

WriteOutcome write_some(const TcpSocket& socket, std::span<const uint8_t> bytes) {
#ifdef _WIN32
  // Winsock takes the length as an int, so a larger span is cut and the count shows what went out.
  const int size = static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX));
  const int sent = ::send(static_cast<SOCKET>(socket.native()), reinterpret_cast<const char*>(bytes.data()), size, 0);
#else
  const ssize_t sent = ::send(socket.native(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
#endif
  // The count may be below the size offered; the caller has to keep the rest and offer it again.
  if (sent >= 0) return {WriteStatus::Wrote, static_cast<size_t>(sent), {}};
  const int code = last_error();
  // POSIX allows EAGAIN and EWOULDBLOCK to be different values, so both are tested.
  if (code == WOULD_BLOCK || code == EAGAIN) return {WriteStatus::WouldBlock, 0, {}};
  if (code == INTERRUPTED) return {WriteStatus::Interrupted, 0, {}};
  return {WriteStatus::Failed, 0, system_text(code)};
}

bool set_nonblocking(const TcpSocket& socket) { return set_blocking_mode(socket.native(), false); }

bool set_nodelay(const TcpSocket& socket) {
  const int on = 1;
  // Turns off Nagle's algorithm, which would hold small writes back until earlier data is
  // acknowledged.
  return ::setsockopt(socket.native(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                      sizeof(on)) == 0;
}

}  // namespace client
