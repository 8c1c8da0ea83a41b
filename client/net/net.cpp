/*
 * Keeps the client's connection to the server as a state that is idle, connecting or connected.
 * connect() starts a detached worker that resolves the address and tries the results, and hands
 * its outcome over through a mutex-guarded channel, so the game thread never waits for it. poll()
 * collects that outcome and, once connected, flushes the outbox and reads frames into the inbox.
 * Failures end in the idle state with an error text, which waits, like the inbox, until it is
 * taken.
 */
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
  // Set whenever the sender is destroyed, after a successful send too, so it means a dead worker
  // only while outcome is empty.
  bool sender_gone = false;
  bool receiver_gone = false;
};

namespace {

// The worker's end: sends at most once; leaving without sending tells the receiver the worker died.
class ConnectSender {
 public:
  explicit ConnectSender(std::shared_ptr<ConnectChannel> channel) : channel_(std::move(channel)) {}
  // The sender is moved on its way into the thread. A moved-from sender has a null channel, so its
  // destructor does not report the worker as gone.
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
  shared::net::Resolved resolved = hooks.resolve(address);
  if (!resolved) return shared::Failure{resolved.take_error()};
  // Returned only when resolving succeeds with an empty list; otherwise the error of the last
  // address tried replaces it.
  std::string last_error = "no addresses resolved";
  for (const shared::net::SocketAddress& candidate : resolved.value()) {
    ConnectOutcome attempt = hooks.connect(candidate, ADDRESS_CONNECT_TIMEOUT);
    if (attempt) return attempt;
    last_error = attempt.take_error();
  }
  return shared::Failure{std::move(last_error)};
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
  // Doubled braces print as single ones, giving for example Failed(IoError { message: "reset" }).
  if (!read.ok()) return fmt::format("Failed(IoError {{ message: \"{}\" }})", read.error().message);
  switch (read.value()) {
    case shared::ReadStatus::Drained:
      return "Drained";
    case shared::ReadStatus::MorePending:
      return "MorePending";
    case shared::ReadStatus::Closed:
      break;
  }
  return "Closed";
}

}  // namespace

ConnectReceiver::ConnectReceiver(std::shared_ptr<ConnectChannel> channel) : channel_(std::move(channel)) {}

ConnectReceiver& ConnectReceiver::operator=(ConnectReceiver&& other) noexcept {
  // Without this test a self-assignment would release the very channel it is meant to keep.
  if (this != &other) {
    release();
    channel_ = std::move(other.channel_);
  }
  return *this;
}

ConnectReceiver::~ConnectReceiver() {
  release();
}

// Under the lock, an outcome already delivered is taken out, and one still to come will find
// receiver_gone set and be dropped by the sender. Either way an unused socket is closed, and
// outside the lock, since late outlives the locked block.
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
  // The outcome is looked at before sender_gone, because a worker that succeeded has usually left
  // as well by the time of the poll.
  if (channel_->outcome) {
    Taken taken{Status::Received, std::move(channel_->outcome)};
    channel_->outcome.reset();
    return taken;
  }
  return {channel_->sender_gone ? Status::SenderGone : Status::Empty, std::nullopt};
}

bool NetClient::connecting() const {
  return std::holds_alternative<Connecting>(state_);
}

bool NetClient::connected() const {
  return std::holds_alternative<Connected>(state_);
}

std::optional<std::string> NetClient::take_error() {
  return std::exchange(error_, std::nullopt);
}

void NetClient::set_error(std::string text) {
  error_ = std::move(text);
}

void NetClient::clear_error() {
  error_.reset();
}

std::vector<shared::ServerMessage> NetClient::take_inbox() {
  return std::exchange(inbox_, {});
}

std::optional<shared::net::NativeSocket> NetClient::socket() const {
  if (const auto* connection = std::get_if<Connected>(&state_)) return connection->socket.get();
  return std::nullopt;
}

void NetClient::drop_connection() {
  state_ = Idle{};
  inbuf_.clear();
  outbox_.clear();
}

// Leaves the buffers as they are; the drop_connection() in the next connect() or disconnect()
// empties them. Messages already in the inbox stay available.
void NetClient::lose_connection(std::string text) {
  state_ = Idle{};
  error_ = std::move(text);
}

void NetClient::connect(const std::string& address) {
  error_.reset();
  if (connected()) send(shared::client_message::Disconnect{});
  drop_connection();

  auto channel = std::make_shared<ConnectChannel>();
  // The receiver takes its share of the channel first, because the next step moves the local
  // pointer into the sender.
  state_ = Connecting{ConnectReceiver(channel), hooks_.now()};
  try {
    // The thread gets its own copies of the address and the hooks, so the detached worker never
    // refers back to this object, which it may outlive.
    std::thread(connect_worker, ConnectSender(std::move(channel)), address, hooks_).detach();
  } catch (const std::system_error&) {
    engine::fatal("failed to spawn thread");
  }
}

bool NetClient::send(const shared::ClientMessage& message) {
  if (!connected()) return false;
  outbox_.queue(shared::encode(message));
  return flush_outbox();
}

void NetClient::disconnect() {
  if (connected()) send(shared::client_message::Disconnect{});
  drop_connection();
}

bool NetClient::flush_outbox() {
  const auto* connection = std::get_if<Connected>(&state_);
  if (connection == nullptr) return false;
  shared::Result<shared::net::Flushed> flushed = outbox_.flush(connection->socket.get());
  if (!flushed) {
    if (!flushed.error().empty()) {
      diagnostic(
          fmt::format("[net] flush_outbox write error: IoError {{ message: \"{}\" }}", flushed.error()));
    }
    return false;
  }
  // A partial write is fine while the backlog stays within the cap. Beyond it this counts as
  // failure, and poll_connected then gives up the connection.
  return flushed.value() == shared::net::Flushed::All || outbox_.pending() <= OUTBOX_PENDING_CAP;
}

void NetClient::poll() {
  if (auto* attempt = std::get_if<Connecting>(&state_)) {
    poll_connecting(*attempt);
  } else if (const auto* connection = std::get_if<Connected>(&state_)) {
    poll_connected(*connection);
  }
}

void NetClient::poll_connecting(Connecting& attempt) {
  std::optional<ConnectOutcome> outcome;
  ConnectReceiver::Taken taken = attempt.receiver.try_take();
  if (taken.status == ConnectReceiver::Status::Received) {
    outcome = std::move(taken.outcome);
  } else if (taken.status == ConnectReceiver::Status::SenderGone) {
    outcome = ConnectOutcome(shared::Failure{"connect worker died"});
  }

  // Checked before the outcome is used, so even a successful connection is refused once the time
  // limit has passed.
  if (hooks_.now() - attempt.started > CONNECT_ATTEMPT_TIMEOUT) {
    state_ = Idle{};
    error_ = "connection timed out";
    return;  // a late socket in `outcome` closes here
  }
  if (!outcome) return;

  // This destroys the object that attempt refers to, so attempt must not be used from here on.
  state_ = Idle{};
  if (!*outcome) {
    error_ = outcome->take_error();
    return;
  }
  shared::net::Descriptor socket = std::move(outcome->value());
  // A blocking socket would stall the game thread in poll(), so failure here ends the attempt and
  // the local socket closes on return.
  if (!shared::net::set_nonblocking(socket)) {
    error_ = "socket setup failed";
    return;
  }
  (void)shared::net::set_nodelay(socket);  // small requests only leave late without it; not a reason to fail
  state_ = Connected{std::move(socket)};
}

// The connection refers into state_ and dangles once lose_connection() has run, so nothing may use
// it after that call.
void NetClient::poll_connected(const Connected& connection) {
  if (!flush_outbox()) {
    lose_connection("Connection lost");
    diagnostic("[net] poll: flush_outbox failed -> Connection lost");
    return;
  }
  // Reads stop at the receive-buffer cap; cutting frames makes room again, so a burst is taken in over
  // several frames, at most one buffer's worth of new bytes per poll.
  shared::net::FramesRead<shared::ServerMessage> read =
      inbuf_.read(connection.socket.get(), {.fresh_bytes = shared::READ_BUFFER_CAP});
  // What the read that saw the end brought is dropped with the connection.
  const std::size_t kept = read.ended() ? read.before_end : read.messages.size();
  // If a read brings 5 messages and then the end, with before_end at 3, only the first 3 reach the
  // inbox.
  for (std::size_t i = 0; i < kept; ++i)
    inbox_.push_back(std::move(read.messages[i]));
  // The end of the stream takes precedence over a bad frame: with both, the player is told of a
  // lost connection, not a protocol error.
  if (read.ended()) {
    diagnostic(fmt::format("[net] poll: read_into -> {} -> Connection lost", read_debug_text(read.stream)));
    lose_connection("Connection lost");
  } else if (read.bad_frame) {
    lose_connection(fmt::format("Protocol error: {}", read.bad_frame->message));
  }
}

void net_poll_system(engine::Resource<NetClient> net) {
  net->poll();
}

}  // namespace client
