/*
 * Serves every connection from one thread, either playing a script to each or passing its requests
 * to a shared live game. Each pass of the loop produces output, from a tick or from the scripts,
 * writes it, removes finished connections, then polls and reads. Nothing writes to a socket
 * directly: replies are queued on the connection and leave in the flush of the next pass.
 * Connections are only marked `closing` or `dead` along the way and are erased in one place, so
 * references and ids stay good within a pass. The one thing another thread may do is ask for a
 * stop, through an atomic flag and the wake pipe.
 */
#include "tools/testserver/server.hpp"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <variant>
#include <vector>

#include "shared/net/frames.hpp"
#include "shared/net/socket.hpp"
#include "tools/testserver/frames.hpp"
#include "tools/testserver/live.hpp"
#include "tools/testserver/log.hpp"
#include "tools/testserver/wake_pipe.hpp"

namespace testserver {

namespace {

using Clock = std::chrono::steady_clock;

// Where one connection stands in the script. It outlives a pass, because a step that has to wait
// returns to the loop and is tried again later.
struct ScriptProgress {
  size_t next = 0;
  // Set only while a `sleep` step is running; its presence is also what tells the loop to wake up
  // for it.
  std::optional<Clock::time_point> sleep_until;
  std::deque<size_t> requests;  // kinds received and not yet consumed by an `expect`
  bool finished_logged = false;
};

struct Connection {
  uint64_t id = 0;
  shared::net::Descriptor socket;
  std::string peer;
  shared::net::FrameReader<shared::ClientMessage> reader;
  shared::net::FrameWriter writer;
  bool closing = false;  // close once everything queued is written
  bool dead = false;     // close now
  ScriptProgress script;

  size_t pending() const { return writer.pending(); }
  void queue(const std::vector<uint8_t>& bytes) { writer.queue(bytes); }
};

// Writes what the socket accepts; false when the connection broke.
bool flush(Connection& connection) {
  return connection.writer.flush(connection.socket.get()).ok();
}

}  // namespace

// Held by pointer so that it keeps its address when the Server is moved; the atomic could not be
// moved at all.
struct Server::State {
  ServerOptions options;
  std::optional<Script> script;
  shared::net::Listener listener;
  WakePipe wake;
  std::atomic<bool> stop_requested{false};
  std::map<uint64_t, Connection> connections;
  // Ids are not reused, so a message addressed to a connection that has gone finds nobody instead
  // of a newcomer.
  uint64_t next_id = 1;
  LiveGame live;
  Clock::time_point next_tick = Clock::now() + TICK;

  // `live` is built from the member `options`, not from the parameter, so `options` has to stay
  // declared before it.
  State(ServerOptions options_in, std::optional<Script> script_in, shared::net::Listener listener_in,
        WakePipe wake_in)
      : options(std::move(options_in)),
        script(std::move(script_in)),
        listener(std::move(listener_in)),
        wake(std::move(wake_in)),
        live(options) {}

  void serve(std::optional<Clock::time_point> deadline);
  void accept_all();
  void read_from(Connection& connection);
  void deliver(Outbox& out);
  void advance_script(Connection& connection, Clock::time_point now);
  std::optional<Clock::time_point> earliest_wake(std::optional<Clock::time_point> deadline) const;
  void close_finished();
};

void Server::State::accept_all() {
  while (std::optional<shared::net::Accepted> accepted = shared::net::accept_from(listener)) {
    const uint64_t id = next_id++;
    Connection& connection = connections[id];
    connection.id = id;
    connection.socket = std::move(accepted->socket);
    connection.peer = std::move(accepted->peer);
    log_line("#{} connected from {}", id, connection.peer);
    // The connection is already in the map here, since deliver() looks up receivers by id and
    // would drop the greeting otherwise.
    if (!script) {
      Outbox out;
      live.connected(id, out);
      deliver(out);
    }
  }
}

void Server::State::deliver(Outbox& out) {
  for (Outgoing& outgoing : out) {
    const auto found = connections.find(outgoing.connection);
    if (found == connections.end() || found->second.dead) continue;
    Connection& connection = found->second;
    connection.queue(frame_of(outgoing.message));
    // Checked after queueing, so the message that crosses the limit is still counted in the log;
    // the connection is then dropped with whatever it had not been sent.
    if (connection.pending() > LIVE_SEND_CAP) {
      log_line("#{} does not read: {} bytes wait to be sent, closing", connection.id, connection.pending());
      connection.dead = true;
    }
  }
  out.clear();
}

void Server::State::read_from(Connection& connection) {
  Received received = receive_requests(connection.socket.get(), connection.reader);
  for (shared::ClientMessage& message : received.messages) {
    // Tested for each message, because handling the one before may have ended the connection; the
    // rest of the batch is then ignored.
    if (connection.dead || connection.closing) break;
    const size_t kind = message.index();
    log_line("#{} {}", connection.id, client_kind_name(kind));
    // With a script the request is only noted by kind; advance_script() consumes it on the next
    // pass.
    if (script) {
      connection.script.requests.push_back(kind);
      continue;
    }
    Outbox out;
    const AfterRequest after = live.request(connection.id, std::move(message), out);
    deliver(out);
    if (after == AfterRequest::Close) connection.closing = true;
  }
  // Handled after the messages, so requests that arrived ahead of a malformed frame or a hang-up
  // still take effect.
  if (!received.error.empty()) {
    log_line("#{} closing: {}", connection.id, received.error);
    connection.dead = true;
  } else if (!received.open) {
    log_line("#{} closed by the peer", connection.id);
    connection.dead = true;
  }
}

// Runs steps until one has to wait, which leaves `next` where it is, or until the script or the
// connection ends.
void Server::State::advance_script(Connection& connection, Clock::time_point now) {
  ScriptProgress& progress = connection.script;
  while (!connection.dead && !connection.closing && progress.next < script->steps.size()) {
    const ScriptStep& step = script->steps[progress.next];
    if (const auto* expect = std::get_if<ExpectStep>(&step)) {
      // With Chat and Login received, `expect Login` logs and drops Chat, then consumes Login. If
      // nothing matches, the queue ends up empty and the step waits.
      while (!progress.requests.empty() && progress.requests.front() != expect->kind) {
        log_line("#{} skipped {} while waiting for {}", connection.id,
                 client_kind_name(progress.requests.front()), client_kind_name(expect->kind));
        progress.requests.pop_front();
      }
      if (progress.requests.empty()) return;
      progress.requests.pop_front();
    } else if (const auto* emit = std::get_if<EmitStep>(&step)) {
      log_line("#{} sends {}", connection.id, emit->label);
      connection.queue(emit->bytes);
    } else if (const auto* sleep = std::get_if<SleepStep>(&step)) {
      // The first visit fixes the end and later ones only compare: a 200 ms sleep begun at 1000
      // returns at 1150 and goes on from 1200. Requests arriving meanwhile stay queued for a later
      // `expect`.
      if (!progress.sleep_until) progress.sleep_until = now + std::chrono::milliseconds(sleep->milliseconds);
      if (now < *progress.sleep_until) return;
      progress.sleep_until.reset();
    } else {
      log_line("#{} script closes the connection", connection.id);
      connection.closing = true;
    }
    ++progress.next;
  }
  if (progress.next >= script->steps.size() && !progress.finished_logged) {
    progress.finished_logged = true;
    log_line("#{} script done; requests are only logged from now on", connection.id);
  }
  // Waiting steps have returned above, so no `expect` can want these any more; without this the
  // queue would grow for as long as the client keeps talking.
  progress.requests.clear();
}

std::optional<Clock::time_point> Server::State::earliest_wake(
    std::optional<Clock::time_point> deadline) const {
  std::optional<Clock::time_point> wake_at = deadline;
  const auto consider = [&wake_at](Clock::time_point at) {
    if (!wake_at || at < *wake_at) wake_at = at;
  };
  if (!script) consider(next_tick);
  for (const auto& [id, connection] : connections) {
    if (connection.script.sleep_until) consider(*connection.script.sleep_until);
  }
  return wake_at;
}

void Server::State::close_finished() {
  for (auto it = connections.begin(); it != connections.end();) {
    Connection& connection = it->second;
    // A polite close becomes a real one only once the queue is empty, so the last reply gets out.
    if (connection.closing && connection.pending() == 0) connection.dead = true;
    if (!connection.dead) {
      ++it;
      continue;
    }
    if (connection.closing) log_line("#{} closed", connection.id);
    if (!script) live.disconnected(connection.id);
    it = connections.erase(it);
  }
}

void Server::State::serve(std::optional<Clock::time_point> deadline) {
  std::vector<pollfd> polled;
  std::vector<uint64_t> polled_ids;
  while (!stop_requested.load()) {
    const Clock::time_point now = Clock::now();
    if (deadline && now >= *deadline) return;

    if (!script && now >= next_tick) {
      // Fixed cadence; after a stall the schedule restarts instead of sending a burst of snapshots.
      next_tick += TICK;
      // A tick due at 100 and run at 130 is followed by one at 200. Run at 350, the next would be
      // 200, already past, so it moves to 450.
      if (next_tick <= now) next_tick = now + TICK;
      Outbox out;
      live.tick(std::chrono::duration<float>(TICK).count(), out);
      deliver(out);
    }
    if (script) {
      for (auto& [id, connection] : connections)
        advance_script(connection, now);
    }
    // After the tick and the scripts, so their output leaves before the poll, and before
    // close_finished(), which needs to see the emptied queues.
    for (auto& [id, connection] : connections) {
      if (!connection.dead && !flush(connection)) {
        log_line("#{} closing: the connection broke while sending", id);
        connection.dead = true;
      }
    }
    close_finished();

    polled.clear();
    polled_ids.clear();
    polled.push_back(pollfd{listener.socket.get(), POLLIN, 0});
    polled.push_back(pollfd{wake.read_end.get(), POLLIN, 0});
    for (const auto& [id, connection] : connections) {
      // POLLOUT is asked for only with bytes waiting; an idle socket is nearly always writable and
      // would make poll return at once, over and over.
      const short events = static_cast<short>(POLLIN | (connection.pending() > 0 ? POLLOUT : 0));
      polled.push_back(pollfd{connection.socket.get(), events, 0});
      polled_ids.push_back(id);
    }
    int timeout_ms = -1;
    if (const auto wake_at = earliest_wake(deadline)) {
      // Rounded up: with 0.4 ms left, a timeout of 0 would spin until the moment came, while 1 ms
      // sleeps past it.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*wake_at - Clock::now()).count();
      timeout_ms = static_cast<int>(std::max<int64_t>(0, wait));
    }
    const int ready = ::poll(polled.data(), polled.size(), timeout_ms);
    if (ready < 0) {
      if (errno == EINTR) continue;
      log_line("poll failed: {}", std::strerror(errno));
      return;
    }
    if (polled[1].revents != 0) wake.drain();
    for (size_t i = 0; i < polled_ids.size(); ++i) {
      // The first two entries are the listener and the wake pipe, so connection i sits at i + 2.
      const short revents = polled[i + 2].revents;
      if (revents == 0) continue;
      Connection& connection = connections.at(polled_ids[i]);
      // Hang-ups and errors are reported unasked and also go through a read, which finds the
      // reason and marks the connection dead.
      if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) read_from(connection);
    }
    if (polled[0].revents != 0) accept_all();
  }
}

Server::Start Server::start(const ServerOptions& options, std::optional<Script> script) {
  shared::Result<shared::net::Listener> listener = shared::net::listen_on(options.bind, options.port);
  if (!listener) return Start{std::nullopt, listener.take_error()};
  std::optional<WakePipe> wake = WakePipe::make();
  if (!wake) return Start{std::nullopt, "cannot make the wake pipe"};
  auto state =
      std::make_unique<State>(options, std::move(script), std::move(listener.value()), std::move(*wake));
  return Start{Server(std::move(state)), {}};
}

Server::Server(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here and not in the header, where State is incomplete and unique_ptr could not destroy
// it.
Server::Server(Server&&) noexcept = default;
Server& Server::operator=(Server&&) noexcept = default;
Server::~Server() = default;

const std::string& Server::address() const {
  return state_->listener.address;
}
uint16_t Server::port() const {
  return state_->listener.port;
}

void Server::run() {
  state_->serve(std::nullopt);
}

// A duration of zero returns before anything is served. Connections survive the return, and a
// later call carries on with them.
void Server::run_for(std::chrono::milliseconds duration) {
  state_->serve(Clock::now() + duration);
}

void Server::stop() {
  // The flag goes first: a loop woken before it was set could drain the pipe, see no stop and go
  // back to sleep. It is not cleared again, so later runs return at once.
  state_->stop_requested.store(true);
  state_->wake.wake();
}

}  // namespace testserver
