/*
 * Lets a test play the server over real TCP: the listener takes a free port, the client is pointed
 * at its address(), and accept() hands back a peer that owns the connection. Tests write raw bytes
 * through the peer and read raw bytes or decoded client messages from it. Reads and accept() give
 * up after a timeout, so a silent client makes a test fail instead of hang, but write_all has no
 * such limit.
 */
#pragma once
// A listening socket on 127.0.0.1 and the server end of one accepted connection, for network tests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shared/messages.hpp"
#include "shared/net/socket.hpp"
#include "shared/proto.hpp"

namespace client {

class LoopbackPeer {
 public:
  explicit LoopbackPeer(shared::net::Descriptor socket) : socket_(std::move(socket)) {}

  // Writes everything, blocking.
  bool write_all(std::span<const uint8_t> bytes) const {
    size_t done = 0;
    while (done < bytes.size()) {
      // send may take only part of the bytes, so the loop goes on from `done`. MSG_NOSIGNAL turns
      // a write to a closed connection into an error instead of a signal that would end the test
      // process.
      const ssize_t n = ::send(socket_.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }

  // Reads until `count` bytes arrived or `timeout` passed.
  std::vector<uint8_t> read_bytes(size_t count,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    std::vector<uint8_t> got;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
      pollfd fd{socket_.get(), POLLIN, 0};
      // Waiting in slices of 20 ms lets the loop look at the deadline again.
      if (::poll(&fd, 1, 20) <= 0) continue;
      uint8_t piece[65536];
      // Never takes more than is still wanted: with 4 of 10 bytes read, at most 6 are asked for
      // and the rest stays in the socket for the next read.
      const ssize_t n = ::recv(socket_.get(), piece, std::min(sizeof(piece), count - got.size()), 0);
      // On a close or an error the bytes so far are returned, so callers must check the size.
      if (n <= 0) break;
      got.insert(got.end(), piece, piece + n);
    }
    return got;
  }

  // True once the other end has closed (a read gives end of stream), within `timeout`.
  bool sees_close(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd fd{socket_.get(), POLLIN, 0};
      if (::poll(&fd, 1, 20) <= 0) continue;
      uint8_t piece[4096];
      // Data that arrives before the close is thrown away. An error counts as closed too.
      const ssize_t n = ::recv(socket_.get(), piece, sizeof(piece), 0);
      if (n <= 0) return true;
    }
    return false;
  }

  void close() { socket_.reset(); }
  const shared::net::Descriptor& socket() const { return socket_; }

 private:
  shared::net::Descriptor socket_;
};

// The client's messages that arrived within `wait`, decoded from `pending`, which keeps a frame that the
// wait cut off for the next call.
inline std::vector<shared::ClientMessage> read_client_messages(const LoopbackPeer& peer,
                                                               std::vector<uint8_t>& pending,
                                                               std::chrono::milliseconds wait) {
  // The limit of 1048576 bytes is rarely reached, so the call normally lasts the whole `wait`.
  const auto bytes = peer.read_bytes(1 << 20, wait);
  pending.insert(pending.end(), bytes.begin(), bytes.end());
  auto batch = shared::decode_frames<shared::ClientMessage>(pending);
  EXPECT_TRUE(batch.ok());
  // EXPECT_TRUE does not stop the function, so it has to return before value() is used.
  if (!batch.ok()) return {};
  return std::move(batch.value());
}

class LoopbackListener {
 public:
  LoopbackListener() {
    socket_ = shared::net::Descriptor(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname reads back after the bind.
    address.sin_port = 0;
    ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(socket_.get(), 8);
    socklen_t size = sizeof(address);
    ::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
  }

  uint16_t port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  std::optional<LoopbackPeer> accept(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    pollfd fd{socket_.get(), POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    const int peer = ::accept(socket_.get(), nullptr, nullptr);
    if (peer < 0) return std::nullopt;
    return LoopbackPeer(shared::net::Descriptor(peer));
  }

 private:
  shared::net::Descriptor socket_;
  uint16_t port_ = 0;
};

}  // namespace client
