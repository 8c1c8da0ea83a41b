/*
 * Connects to a server, sends encoded requests and collects the replies, with no thread of its
 * own. The socket is read only while a caller is inside one of the sending, pumping or waiting
 * calls, and read_ready() then puts the decoded messages at the back of the inbox. A failure or a
 * close turns `open_` false for good and leaves a text in `error_`, while messages that came
 * before it stay in the inbox. Nothing is locked, so one Peer belongs to one thread at a time.
 */
#include "tools/testserver/peer.hpp"

#include <fmt/format.h>
#include <poll.h>

namespace testserver {

namespace {

// Long enough for a loaded machine, short enough that a test with no server fails soon.
constexpr std::chrono::seconds CONNECT_TIMEOUT{4};

}  // namespace

shared::Result<Peer> Peer::connect(const std::string& host, uint16_t port) {
  // A colon in the host marks an IPv6 address, which needs brackets to keep it apart from the
  // port: `::1` and 80 become `[::1]:80`.
  const std::string address = host.find(':') == std::string::npos ? fmt::format("{}:{}", host, port)
                                                                  : fmt::format("[{}]:{}", host, port);
  shared::net::Resolved resolved = shared::net::resolve_address(address);
  if (!resolved) return shared::Failure{resolved.take_error()};
  if (resolved.value().empty()) return shared::Failure{fmt::format("no address for {}", address)};
  shared::Result<shared::net::Descriptor> connected =
      shared::net::connect_with_timeout(resolved.value().front(), CONNECT_TIMEOUT);
  if (!connected) return shared::Failure{connected.take_error()};
  if (!shared::net::set_nonblocking(connected.value()))
    return shared::Failure{"cannot make the socket non-blocking"};
  (void)shared::net::set_nodelay(connected.value());  // requests only leave late without it
  return Peer(std::move(connected.value()));
}

bool Peer::send(const shared::ClientMessage& message) {
  return send_raw(shared::encode(message));
}

// Returns once all bytes are written or the connection is no longer open. The writer lives only
// for this call, so whatever it still holds after a failure is dropped.
bool Peer::send_raw(const std::vector<uint8_t>& bytes) {
  shared::net::FrameWriter writer;
  writer.queue(bytes);
  while (!writer.empty() && open_) {
    shared::Result<shared::net::Flushed> flushed = writer.flush(socket_.get());
    if (!flushed) {
      open_ = false;
      error_ = flushed.error().empty() ? "the socket took nothing" : flushed.error();
    } else if (flushed.value() == shared::net::Flushed::WouldBlock) {
      pollfd writable{socket_.get(), POLLOUT, 0};
      ::poll(&writable, 1, 100);
      // Reading meanwhile keeps a server that is itself blocked on sending from stalling both ends.
      read_ready();
    }
  }
  return writer.empty();
}

void Peer::read_ready() {
  if (!open_) return;
  shared::net::FramesRead<shared::ServerMessage> read = reader_.read(socket_.get(), {});
  // Stored before the outcome is looked at, so that messages arriving together with a close or
  // ahead of a bad frame are not lost.
  for (shared::ServerMessage& message : read.messages)
    inbox_.push_back(std::move(message));
  if (read.bad_frame) {
    open_ = false;
    error_ = read.bad_frame->message;
  } else if (!read.stream.ok()) {
    open_ = false;
    error_ = read.stream.error().message;
  } else if (read.stream.value() == shared::ReadStatus::Closed) {
    open_ = false;
    error_ = "closed by the server";
  }
}

// A negative wait would make poll() block without limit; next() and wait_closed() check the time
// left before they call this.
void Peer::pump(std::chrono::milliseconds wait) {
  if (!open_) return;
  pollfd readable{socket_.get(), POLLIN, 0};
  if (::poll(&readable, 1, static_cast<int>(wait.count())) > 0) read_ready();
}

std::optional<shared::ServerMessage> Peer::next(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // One pump may bring only part of a frame, hence the loop with a fresh remainder each time. A
  // queued message is returned even after the connection closed or with a timeout of zero.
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

// Messages read while waiting stay in the inbox for next().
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
