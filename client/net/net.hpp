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

#include "client/tcp_socket.hpp"
#include "engine/ecs/resource.hpp"
#include "shared/messages.hpp"

namespace client {

// More than this many bytes waiting while the socket would block counts as a lost connection.
inline constexpr std::size_t OUTBOX_PENDING_CAP = 1'048'576;
inline constexpr std::chrono::seconds ADDRESS_CONNECT_TIMEOUT{4};
inline constexpr std::chrono::seconds CONNECT_ATTEMPT_TIMEOUT{10};

using NetInstant = std::chrono::steady_clock::time_point;

// What the connect worker reports, once: the connected socket or the error's text.
using ConnectOutcome = std::variant<TcpSocket, std::string>;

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
  std::function<Resolved(const std::string&)> resolve = resolve_address;
  std::function<Connected(const SocketAddress&, std::chrono::milliseconds)> connect = connect_with_timeout;
};

struct NetClient {
  std::optional<ConnectReceiver> rx;         // the pending worker's channel; present only while connecting
  std::vector<uint8_t> inbuf;                // received bytes not yet cut into frames
  std::vector<uint8_t> outbox;               // encoded frames the socket has not taken yet
  std::vector<shared::ServerMessage> inbox;  // decoded, in arrival order; drained by the dispatcher
  std::optional<std::string> error;          // the last connection error; its reader takes it
  std::optional<NetInstant> connect_started;
  std::optional<TcpSocket> stream;  // non-blocking with no-delay once connected
  bool connecting = false;
  bool connected = false;
  NetHooks hooks;

  // Starts a connection attempt to "host:port", dropping any current connection or attempt.
  void connect(const std::string& address);
  // Queues one frame and tries to write; false when dropped (not connected) or the write failed.
  bool send(const shared::ClientMessage& message);
  // Closes politely: a Disconnect request when connected, then the socket.
  void disconnect();
  // The per-frame step: advances a pending connect, or flushes, reads and decodes.
  void poll();
  // Writes what the socket takes; false when the connection has to be counted as lost.
  bool flush_outbox();

 private:
  void drop_connection();
  void lose_connection(std::string text);
  void poll_connecting();
  void poll_connected();
};

void net_poll_system(engine::Resource<NetClient> net);

// The system set of `net_poll_system`, so that a screen can order itself between poll and dispatch.
struct NetPollSet {};

}  // namespace client
