#pragma once
// A bare client of the game protocol over one socket, built on the shared framing: what tests and the load
// tool use to talk to the server without the game client.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shared/net/frames.hpp"
#include "shared/net/socket.hpp"
#include "shared/proto.hpp"
#include "shared/result.hpp"

namespace testserver {

class Peer {
 public:
  // Fails with the resolver's or the system's text.
  static shared::Result<Peer> connect(const std::string& host, uint16_t port);

  shared::net::NativeSocket fd() const { return socket_.get(); }
  bool open() const { return open_; }
  const std::string& error() const { return error_; }

  // False when the write failed; callers may leave it unread, as `open()` then turns false too.
  bool send(const shared::ClientMessage& message);
  bool send_raw(const std::vector<uint8_t>& bytes);

  // Reads whatever arrives within `wait` (none: only what is there now) into the inbox.
  void pump(std::chrono::milliseconds wait);
  // The next message, waiting up to `timeout`.
  std::optional<shared::ServerMessage> next(std::chrono::milliseconds timeout);
  // The next message of type T, dropping messages of other types on the way.
  template <class T>
  std::optional<T> next_of(std::chrono::milliseconds timeout);
  // Waits until the server has closed the connection; true when it did within the time.
  [[nodiscard]] bool wait_closed(std::chrono::milliseconds timeout);

  std::deque<shared::ServerMessage>& inbox() { return inbox_; }

 private:
  explicit Peer(shared::net::Descriptor socket) : socket_(std::move(socket)) {}
  void read_ready();

  shared::net::Descriptor socket_;
  bool open_ = true;
  std::string error_;
  shared::net::FrameReader<shared::ServerMessage> reader_;
  std::deque<shared::ServerMessage> inbox_;
};

template <class T>
std::optional<T> Peer::next_of(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    while (!inbox_.empty()) {
      shared::ServerMessage message = std::move(inbox_.front());
      inbox_.pop_front();
      if (T* wanted = std::get_if<T>(&message)) return std::move(*wanted);
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !open_) return std::nullopt;
    pump(left);
  }
}

}  // namespace testserver
