#pragma once
// The client's one connection to the game server. Connecting runs on a short-lived worker thread so that
// resolving and the TCP handshake never block a frame; writing, reading and decoding happen on the frame
// loop's thread, in the per-frame poll and in `send`. Failures surface only as one readable error text.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/net/net_sets.hpp"
#include "engine/ecs/resource.hpp"
#include "shared/messages.hpp"
#include "shared/net/frames.hpp"
#include "shared/net/socket.hpp"

namespace client {

// More than this many bytes waiting while the socket would block counts as a lost connection.
inline constexpr std::size_t OUTBOX_PENDING_CAP = 1'048'576;
inline constexpr std::chrono::seconds ADDRESS_CONNECT_TIMEOUT{4};
inline constexpr std::chrono::seconds CONNECT_ATTEMPT_TIMEOUT{10};

using NetInstant = std::chrono::steady_clock::time_point;

// What the connect worker reports, once: the connected socket or the error's text.
using ConnectOutcome = shared::Result<shared::net::Descriptor>;

struct ConnectChannel;

// The receiving end of a connect worker's channel. Dropping it closes any outcome that arrives later.
class ConnectReceiver {
 public:
  enum class Status : uint8_t { Empty, Received, SenderGone };
  struct Taken {
    Status status = Status::Empty;
    std::optional<ConnectOutcome> outcome;
  };

  explicit ConnectReceiver(std::shared_ptr<ConnectChannel> channel);
  ConnectReceiver(ConnectReceiver&&) noexcept = default;
  ConnectReceiver& operator=(ConnectReceiver&&) noexcept;
  ~ConnectReceiver();

  // Never waits.
  Taken try_take();

 private:
  void release();
  std::shared_ptr<ConnectChannel> channel_;
};

// What the network client takes from its surroundings; tests replace the clock, the resolver and the
// per-address connect. The last two run on the connect worker.
struct NetHooks {
  std::function<NetInstant()> now = [] { return std::chrono::steady_clock::now(); };
  std::function<shared::net::Resolved(const std::string&)> resolve = shared::net::resolve_address;
  std::function<ConnectOutcome(const shared::net::SocketAddress&, std::chrono::milliseconds)> connect =
      shared::net::connect_with_timeout;
};

// Idle, connecting (a worker owns the attempt) or connected (a non-blocking socket with no send delay); the
// state alone says which, so no socket outlives its connection and no worker outlives its attempt.
class NetClient {
 public:
  // Starts a connection attempt to "host:port", dropping any current connection or attempt.
  void connect(const std::string& address);
  // Queues one frame and tries to write; false when dropped (not connected) or the write failed. Callers may
  // leave the answer unread: a failed write shows as the lost connection at the next poll.
  bool send(const shared::ClientMessage& message);
  // Closes politely: a Disconnect request when connected, then the socket.
  void disconnect();
  // The per-frame step: advances a pending connect, or flushes, reads and decodes.
  void poll();
  // Writes what the socket takes; false when the connection has to be counted as lost.
  [[nodiscard]] bool flush_outbox();

  bool connecting() const;
  bool connected() const;

  // The last connection error; its reader takes it.
  const std::optional<std::string>& error() const { return error_; }
  std::optional<std::string> take_error();
  void set_error(std::string text);
  void clear_error();

  // Decoded, in arrival order; drained by the dispatcher.
  std::vector<shared::ServerMessage>& inbox() { return inbox_; }
  const std::vector<shared::ServerMessage>& inbox() const { return inbox_; }
  std::vector<shared::ServerMessage> take_inbox();

  // Encoded frames the socket has not taken yet.
  shared::net::FrameWriter& outbox() { return outbox_; }
  const shared::net::FrameWriter& outbox() const { return outbox_; }
  // Received bytes not yet cut into frames.
  std::size_t inbuf_bytes() const { return inbuf_.buffered(); }
  // The connected socket; none unless connected.
  std::optional<shared::net::NativeSocket> socket() const;

  NetHooks& hooks() { return hooks_; }

 private:
  struct Idle {};
  struct Connecting {
    ConnectReceiver receiver;
    NetInstant started;
  };
  struct Connected {
    shared::net::Descriptor socket;
  };

  void drop_connection();
  void lose_connection(std::string text);
  void poll_connecting(Connecting& attempt);
  void poll_connected(const Connected& connection);

  std::variant<Idle, Connecting, Connected> state_;
  shared::net::FrameReader<shared::ServerMessage> inbuf_;
  shared::net::FrameWriter outbox_;
  std::vector<shared::ServerMessage> inbox_;
  std::optional<std::string> error_;
  NetHooks hooks_;
};

void net_poll_system(engine::Resource<NetClient> net);

}  // namespace client
