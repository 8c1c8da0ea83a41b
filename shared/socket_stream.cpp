/*
 * Performs one receive per call and maps its outcome onto the stream statuses, with one variant
 * for Windows and one for other platforms. No flag asks for non-blocking behaviour, so the socket
 * must already be in that mode; repeating an interrupted read is left to the caller.
 */
#include "shared/socket_stream.hpp"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#endif

#include <algorithm>
#include <climits>
#include <string>

namespace shared {

#ifdef _WIN32

namespace {

std::string system_text(int code) {
  char text[512] = {};
  // Ignoring inserts keeps placeholders in the system's text as they are, since no arguments are
  // supplied for them.
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      static_cast<DWORD>(code), 0, text, sizeof(text), nullptr);
  std::string message(text, length);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message.empty() ? "socket error " + std::to_string(code) : message;
}

}  // namespace

StreamRead SocketStream::read_some(std::span<uint8_t> into) {
  // The length parameter is an int here, so a larger span is capped and simply filled in part.
  const int size = static_cast<int>(std::min<size_t>(into.size(), INT_MAX));
  const int got = ::recv(static_cast<SOCKET>(socket), reinterpret_cast<char*>(into.data()), size, 0);
  if (got >= 0) return {StreamStatus::Data, static_cast<size_t>(got), {}};
  const int code = WSAGetLastError();
  if (code == WSAEWOULDBLOCK) return {StreamStatus::WouldBlock, 0, {}};
  if (code == WSAEINTR) return {StreamStatus::Interrupted, 0, {}};
  return {StreamStatus::Failed, 0, system_text(code)};
}

#else

StreamRead SocketStream::read_some(std::span<uint8_t> into) {
  const ssize_t got = ::recv(socket, into.data(), into.size(), 0);
  if (got >= 0) return {StreamStatus::Data, static_cast<size_t>(got), {}};
  // Saved at once, before another library call can overwrite it.
  const int code = errno;
  // POSIX allows these two codes to differ, so both are tested.
  if (code == EAGAIN || code == EWOULDBLOCK) return {StreamStatus::WouldBlock, 0, {}};
  if (code == EINTR) return {StreamStatus::Interrupted, 0, {}};
  return {StreamStatus::Failed, 0, std::strerror(code)};
}

#endif

}  // namespace shared
