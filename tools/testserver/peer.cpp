#include "tools/testserver/peer.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace testserver {

std::optional<Peer> Peer::connect(const std::string& host, uint16_t port) {
  SocketResult<Fd> connected = connect_to(host, port);
  if (!connected.value || !set_nonblocking(connected.value->get())) return std::nullopt;
  return Peer(std::move(*connected.value));
}

bool Peer::send(const shared::ClientMessage& message) {
  return send_raw(shared::encode(message));
}

bool Peer::send_raw(const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size() && open_) {
    const ssize_t written = ::send(fd_.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (written > 0) {
      sent += static_cast<size_t>(written);
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      pollfd writable{fd_.get(), POLLOUT, 0};
      ::poll(&writable, 1, 100);
      // Reading meanwhile keeps a server that is itself blocked on sending from stalling both ends.
      read_ready();
    } else {
      open_ = false;
      error_ = std::strerror(errno);
    }
  }
  return sent == bytes.size();
}

void Peer::read_ready() {
  uint8_t scratch[65536];
  while (open_) {
    const ssize_t got = ::recv(fd_.get(), scratch, sizeof scratch, 0);
    if (got > 0) {
      received_.insert(received_.end(), scratch, scratch + got);
    } else if (got == 0) {
      open_ = false;
      error_ = "closed by the server";
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      break;
    } else {
      open_ = false;
      error_ = std::strerror(errno);
    }
  }
  shared::FrameBatch<shared::ServerMessage> batch = shared::decode_frames<shared::ServerMessage>(received_);
  if (batch.error) {
    open_ = false;
    error_ = batch.error->message;
    return;
  }
  for (shared::ServerMessage& message : batch.messages)
    inbox_.push_back(std::move(message));
}

void Peer::pump(std::chrono::milliseconds wait) {
  if (!open_) return;
  pollfd readable{fd_.get(), POLLIN, 0};
  if (::poll(&readable, 1, static_cast<int>(wait.count())) > 0) read_ready();
}

std::optional<shared::ServerMessage> Peer::next(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (inbox_.empty()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !open_) return std::nullopt;
    pump(left);
  }
  shared::ServerMessage message = std::move(inbox_.front());
  inbox_.pop_front();
  return message;
}

bool Peer::wait_closed(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (open_) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pump(left);
  }
  return true;
}

}  // namespace testserver
