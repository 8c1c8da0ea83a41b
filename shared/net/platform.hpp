/*
 * Gives both platforms one set of constants and thin inline wrappers, so that socket code compares
 * errors against a single name. A caller reads last_error right after the failed call, before
 * another call can replace the code, compares it with the constants here and turns what remains
 * into text with system_text.
 */
#pragma once
// The platform's socket names, for the .cpp files of this folder only: what Winsock spells differently is
// said once here.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <string>

#include "shared/net/socket.hpp"

namespace shared::net::platform {

#ifdef _WIN32

void start_winsock();
std::string system_text(int code);
inline int last_error() {
  return WSAGetLastError();
}
inline constexpr int WOULD_BLOCK = WSAEWOULDBLOCK;
// Winsock answers a non-blocking connect that is under way with WSAEWOULDBLOCK, where POSIX has
// EINPROGRESS.
inline constexpr int IN_PROGRESS = WSAEWOULDBLOCK;
inline constexpr int INTERRUPTED = WSAEINTR;
inline constexpr int TIMED_OUT = WSAETIMEDOUT;
inline void close_native(NativeSocket socket) {
  ::closesocket(static_cast<SOCKET>(socket));
}
using PollFd = WSAPOLLFD;
inline int poll_one(PollFd* fd, int timeout_ms) {
  return ::WSAPoll(fd, 1, timeout_ms);
}

#else

// POSIX sockets need no start-up; the empty body lets shared code call this on both platforms.
inline void start_winsock() {}
inline std::string system_text(int code) {
  return std::strerror(code);
}
inline int last_error() {
  return errno;
}
inline constexpr int WOULD_BLOCK = EWOULDBLOCK;
inline constexpr int IN_PROGRESS = EINPROGRESS;
inline constexpr int INTERRUPTED = EINTR;
inline constexpr int TIMED_OUT = ETIMEDOUT;
inline void close_native(NativeSocket socket) {
  ::close(socket);
}
using PollFd = pollfd;
inline int poll_one(PollFd* fd, int timeout_ms) {
  return ::poll(fd, 1, timeout_ms);
}

#endif

}  // namespace shared::net::platform
