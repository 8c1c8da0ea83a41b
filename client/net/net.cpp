#include "client/net/net.hpp"

#include <fmt/format.h>

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/app/fatal.hpp"
#include "engine/log/event.hpp"
#include "shared/proto.hpp"

namespace client {

// One outcome from one worker to one receiver; whichever side leaves first makes the other's outcome moot.
struct ConnectChannel {
  std::mutex mutex;
  std::optional<ConnectOutcome> outcome;
  bool sender_gone = false;
  bool receiver_gone = false;
};

namespace {

// The worker's end: sends at most once; leaving without sending tells the receiver the worker died.
class ConnectSender {
 public:
  explicit ConnectSender(std::shared_ptr<ConnectChannel> channel) : channel_(std::move(channel)) {}
  ConnectSender(ConnectSender&&) noexcept = default;
  ConnectSender(const ConnectSender&) = delete;
  ~ConnectSender() {
    if (!channel_) return;
    const std::lock_guard lock(channel_->mutex);
    channel_->sender_gone = true;
  }

  void send(ConnectOutcome outcome) {
    std::optional<ConnectOutcome> unwanted;
    {
      const std::lock_guard lock(channel_->mutex);
      if (channel_->receiver_gone) {
        unwanted = std::move(outcome);  // closed outside the lock
      } else {
        channel_->outcome = std::move(outcome);
      }
    }
  }

 private:
  std::shared_ptr<ConnectChannel> channel_;
};

ConnectOutcome attempt_connect(const std::string& address, const NetHooks& hooks) {
  Resolved resolved = hooks.resolve(address);
  if (resolved.error) return std::move(*resolved.error);
  std::string last_error = "no addresses resolved";
  for (const SocketAddress& candidate : resolved.addresses) {
    Connected attempt = hooks.connect(candidate, ADDRESS_CONNECT_TIMEOUT);
    if (auto* socket = std::get_if<TcpSocket>(&attempt)) return std::move(*socket);
    last_error = std::get<std::string>(std::move(attempt));
  }
  return last_error;
}

// Whatever goes wrong in here stays in here: leaving without an outcome reads as "connect worker died"
// at the next poll, and the game goes on.
void connect_worker(ConnectSender sender, std::string address, NetHooks hooks) noexcept {
  try {
    sender.send(attempt_connect(address, hooks));
  } catch (...) {
  }
}

// Diagnostics for the developer, never shown to the player: the console and the log file.
void diagnostic(const std::string& line) {
  engine::log::warn("client::net", line);
}

std::string read_debug_text(const shared::ReadResult& read) {
  switch (read.status) {
    case shared::ReadStatus::Drained:
      return "Drained";
    case shared::ReadStatus::MorePending:
      return "MorePending";
    case shared::ReadStatus::Closed:
      return "Closed";
    case shared::ReadStatus::Failed:
      break;
  }
  return fmt::format("Failed(IoError {{ message: \"{}\" }})", read.error ? read.error->message : "");
}

}  // namespace

ConnectReceiver::ConnectReceiver(std::shared_ptr<ConnectChannel> channel) : channel_(std::move(channel)) {}

ConnectReceiver& ConnectReceiver::operator=(ConnectReceiver&& other) noexcept {
  if (this != &other) {
    release();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

ConnectReceiver::~ConnectReceiver() {
  release();
}

void ConnectReceiver::release() {
  if (!channel_) return;
  std::optional<ConnectOutcome> late;
  {
    const std::lock_guard lock(channel_->mutex);
    channel_->receiver_gone = true;
    late = std::move(channel_->outcome);
    channel_->outcome.reset();
  }
  channel_.reset();
}

ConnectReceiver::Taken ConnectReceiver::try_take() {
  const std::lock_guard lock(channel_->mutex);
  if (channel_->outcome) {
    Taken taken{Status::Received, std::move(channel_->outcome)};
    channel_->outcome.reset();
    return taken;
  }
  return {channel_->sender_gone ? Status::SenderGone : Status::Empty, std::nullopt};
}

void NetClient::drop_connection() {
  stream.reset();
  connecting = false;
  connected = false;
  rx.reset();
}

void NetClient::lose_connection(std::string text) {
  stream.reset();
  connected = false;
  error = std::move(text);
}

void NetClient::connect(const std::string& address) {
  error.reset();
  if (connected) send(shared::client_message::Disconnect{});
  drop_connection();
  connect_started.reset();
  inbuf.clear();
  outbox.clear();

  connecting = true;
  connect_started = hooks.now();
  auto channel = std::make_shared<ConnectChannel>();
  rx.emplace(channel);
  try {
    std::thread(connect_worker, ConnectSender(std::move(channel)), address, hooks).detach();
  } catch (const std::system_error&) {
    engine::fatal("failed to spawn thread");
  }
}

bool NetClient::send(const shared::ClientMessage& message) {
  if (!stream) return false;
  const std::vector<uint8_t> frame = shared::encode(message);
  outbox.insert(outbox.end(), frame.begin(), frame.end());
  return flush_outbox();
}

void NetClient::disconnect() {
  if (connected) send(shared::client_message::Disconnect{});
  drop_connection();
  connect_started.reset();
  inbuf.clear();
  outbox.clear();
}

bool NetClient::flush_outbox() {
  if (!stream) return false;
  std::size_t written = 0;
  bool result = true;
  while (written < outbox.size()) {
    const WriteOutcome outcome = write_some(*stream, std::span<const uint8_t>(outbox).subspan(written));
    if (outcome.status == WriteStatus::Wrote) {
      if (outcome.count == 0) {
        result = false;
        break;
      }
      written += outcome.count;
    } else if (outcome.status == WriteStatus::WouldBlock) {
      result = outbox.size() - written <= OUTBOX_PENDING_CAP;
      break;
    } else if (outcome.status == WriteStatus::Failed) {
      diagnostic(
          fmt::format("[net] flush_outbox write error: IoError {{ message: \"{}\" }}", outcome.message));
      result = false;
      break;
    }
    // Interrupted: try again.
  }
  // One move of the remainder per flush, however many writes it took.
  outbox.erase(outbox.begin(), outbox.begin() + static_cast<std::ptrdiff_t>(written));
  return result;
}

void NetClient::poll() {
  if (connecting) {
    poll_connecting();
  } else if (connected) {
    poll_connected();
  }
}

void NetClient::poll_connecting() {
  std::optional<ConnectOutcome> outcome;
  if (!rx) {
    outcome = std::string("connect lost");
  } else {
    ConnectReceiver::Taken taken = rx->try_take();
    if (taken.status == ConnectReceiver::Status::Received) {
      outcome = std::move(taken.outcome);
    } else if (taken.status == ConnectReceiver::Status::SenderGone) {
      outcome = std::string("connect worker died");
    }
  }

  if (connect_started && hooks.now() - *connect_started > CONNECT_ATTEMPT_TIMEOUT) {
    connecting = false;
    rx.reset();
    error = "connection timed out";
    return;  // a late socket in `outcome` closes here
  }
  if (!outcome) return;

  connecting = false;
  rx.reset();
  if (auto* text = std::get_if<std::string>(&*outcome)) {
    error = std::move(*text);
    return;
  }
  TcpSocket socket = std::get<TcpSocket>(std::move(*outcome));
  if (!set_nonblocking(socket)) {
    error = "socket setup failed";
    return;
  }
  set_nodelay(socket);  // small requests only leave late without it; not a reason to fail
  stream = std::move(socket);
  connected = true;
}

void NetClient::poll_connected() {
  if (!flush_outbox()) {
    lose_connection("Connection lost");
    diagnostic("[net] poll: flush_outbox failed -> Connection lost");
    return;
  }
  // Reads stop at the receive-buffer cap; cutting frames makes room again, so a burst is taken in over
  // several frames, at most one buffer's worth of new bytes per poll.
  std::size_t fresh = 0;
  while (true) {
    shared::SocketStream socket{stream->native()};
    const std::size_t before = inbuf.size();
    const shared::ReadResult read = shared::read_into(socket, inbuf);
    fresh += inbuf.size() - before;
    if (read.status == shared::ReadStatus::Closed || read.status == shared::ReadStatus::Failed) {
      diagnostic(fmt::format("[net] poll: read_into -> {} -> Connection lost", read_debug_text(read)));
      lose_connection("Connection lost");
      return;
    }
    shared::FrameBatch<shared::ServerMessage> batch = shared::decode_frames<shared::ServerMessage>(inbuf);
    if (batch.error) {
      lose_connection(fmt::format("Protocol error: {}", batch.error->message));
      return;
    }
    for (auto& message : batch.messages)
      inbox.push_back(std::move(message));
    if (read.status != shared::ReadStatus::MorePending || fresh >= shared::READ_BUFFER_CAP) return;
  }
}

void net_poll_system(engine::Resource<NetClient> net) {
  net->poll();
}

}  // namespace client
