/*
 * Drives a NetClient against a loopback listener and checks connecting, framing, sending, losing
 * the connection and the texts it reports. Results of connecting and reading show up only when the
 * client is polled, so the tests act on the server end and then poll, through poll_until or, where
 * exactly one poll matters, directly after a short sleep. Connected hands a test both ends of an
 * established connection, and Diagnostics adds a log layer that records warnings. Tests that need
 * a failure or a controlled clock replace the client's hooks before they call connect.
 */
#include "client/net/net.hpp"

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log/console.hpp"
#include "engine/log/layer.hpp"
#include "loopback.hpp"
#include "shared/proto.hpp"

namespace client {
namespace {

using namespace std::chrono_literals;
namespace sm = shared::server_message;
using shared::net::Descriptor;
using shared::net::resolve_address;
using shared::net::Resolved;
using shared::net::SocketAddress;

// The predicate runs once after each poll, on the calling thread, so it sees what that poll
// changed and may also count polls. A timeout gives false without failing the test, which is why
// callers wrap it in an assertion.
template <class Pred>
bool poll_until(NetClient& net, Pred done, std::chrono::milliseconds timeout = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    net.poll();
    if (done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

std::vector<uint8_t> chat_frame(std::string text) {
  return shared::encode(shared::ServerMessage{sm::Chat{"ann", std::move(text), 7, false}});
}

// Another message type gives a placeholder instead of an exception, so a mismatch shows up as a
// readable failed comparison.
std::string chat_text(const shared::ServerMessage& message) {
  const auto* chat = std::get_if<sm::Chat>(&message);
  return chat ? chat->text : "<not a chat line>";
}

// A client connected to a loopback listener, with the server end of the connection.
struct Connected : ::testing::Test {
  void SetUp() override {
    net.connect(listener.address());
    // The attempt ends on success and on failure alike, so the wait is for its end and success is
    // asserted separately, with the error text in the message.
    ASSERT_TRUE(poll_until(net, [&] { return !net.connecting(); }));
    ASSERT_TRUE(net.connected()) << net.error().value_or("");
    // The kernel completes the handshake from the listen queue, so the client can be connected
    // before the listener accepts.
    peer = listener.accept();
    ASSERT_TRUE(peer.has_value());
  }

  LoopbackListener listener;
  NetClient net;
  std::optional<LoopbackPeer> peer;
};

TEST_F(Connected, ConnectGivesANonBlockingStreamAndSendWritesOneFrame) {
  EXPECT_FALSE(net.connecting());
  EXPECT_FALSE(net.error().has_value());
  const shared::ClientMessage login = shared::client_message::Login{"alice", {"pw"}};
  // No poll follows before the peer reads: send itself has to write the frame out and leave the
  // outbox empty.
  EXPECT_TRUE(net.send(login));
  const std::vector<uint8_t> expected = shared::encode(login);
  EXPECT_EQ(peer->read_bytes(expected.size()), expected);
  EXPECT_TRUE(net.outbox().empty());
}

TEST_F(Connected, FramesAreCutWhenCompleteWhateverTheReadsCarry) {
  const std::vector<uint8_t> first = chat_frame("split");
  const auto half = static_cast<std::ptrdiff_t>(first.size() / 2);
  ASSERT_TRUE(peer->write_all(std::span(first).first(static_cast<size_t>(half))));
  // Nothing should reach the inbox here, so there is no condition to wait for; the sleep gives the
  // half frame time to arrive before the one poll.
  std::this_thread::sleep_for(20ms);
  net.poll();
  EXPECT_TRUE(net.inbox().empty());
  EXPECT_GT(net.inbuf_bytes(), 0u);
  ASSERT_TRUE(peer->write_all(std::span(first).subspan(static_cast<size_t>(half))));
  ASSERT_TRUE(poll_until(net, [&] { return net.inbox().size() == 1; }));
  EXPECT_EQ(chat_text(net.inbox()[0]), "split");

  // Two frames joined in one write, so a single read may carry both and the client must cut them
  // apart. The inbox then counts 3, because "split" is still in it.
  std::vector<uint8_t> two = chat_frame("one");
  const std::vector<uint8_t> second = chat_frame("two");
  two.insert(two.end(), second.begin(), second.end());
  ASSERT_TRUE(peer->write_all(two));
  ASSERT_TRUE(poll_until(net, [&] { return net.inbox().size() == 3; }));
  EXPECT_EQ(chat_text(net.inbox()[1]), "one");
  EXPECT_EQ(chat_text(net.inbox()[2]), "two");
  EXPECT_EQ(net.inbuf_bytes(), 0u);
  EXPECT_TRUE(net.connected());
}

TEST_F(Connected, PeerCloseIsConnectionLostAndThatPollDecodesNothing) {
  ASSERT_TRUE(peer->write_all(chat_frame("last words")));
  peer->close();
  // Both the frame and the close should be waiting before the single poll, which then meets the
  // end of the stream and drops the complete frame with it.
  std::this_thread::sleep_for(50ms);
  net.poll();
  EXPECT_FALSE(net.connected());
  EXPECT_FALSE(net.socket().has_value());
  EXPECT_EQ(net.error(), "Connection lost");
  EXPECT_TRUE(net.inbox().empty());
}

TEST_F(Connected, HeaderOverFrameCapIsAProtocolError) {
  // The length is big-endian: 0x10 in the second byte is 16 x 65,536 = 1,048,576, and the last
  // byte adds 1. No body follows, so the client has to refuse on the header alone.
  const std::vector<uint8_t> header = {0x00, 0x10, 0x00, 0x01};  // 1,048,577
  ASSERT_TRUE(peer->write_all(header));
  ASSERT_TRUE(poll_until(net, [&] { return !net.connected(); }));
  EXPECT_EQ(net.error(), "Protocol error: frame length over cap");
  EXPECT_FALSE(net.socket().has_value());
}

// Works in three steps: fill the socket until it takes no more, show that exactly the cap may stay
// pending, then add one byte to go over it.
TEST_F(Connected, PendingOutboxOverCapWhileBlockedIsALostConnection) {
  const int small = 65536;
  ::setsockopt(*net.socket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  ::setsockopt(peer->socket().get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
  // The peer never reads, so the socket fills up and then takes nothing more.
  net.outbox().queue(std::vector<uint8_t>(8u << 20, 0xab));
  // 8 MiB is far more than the two reduced socket buffers hold, so what remains is still over the
  // cap and the flush reports failure.
  EXPECT_FALSE(net.flush_outbox());
  ASSERT_GT(net.outbox().pending(), OUTBOX_PENDING_CAP);

  // Only the client's own queue is emptied; the socket stays full, so the next flush cannot write
  // and the pending count is exact. The cut frame does no harm, as the peer never reads.
  net.outbox().clear();
  net.outbox().queue(std::vector<uint8_t>(OUTBOX_PENDING_CAP, 0xab));
  EXPECT_TRUE(net.flush_outbox());
  ASSERT_EQ(net.outbox().pending(), OUTBOX_PENDING_CAP) << "the socket took bytes, so nothing was measured";

  net.outbox().queue(std::vector<uint8_t>{0xab});
  EXPECT_FALSE(net.flush_outbox());
  EXPECT_EQ(net.outbox().pending(), OUTBOX_PENDING_CAP + 1);
  EXPECT_TRUE(net.connected()) << "only the poll drops the connection";
  EXPECT_FALSE(net.error().has_value());

  net.poll();
  EXPECT_FALSE(net.connected());
  EXPECT_EQ(net.error(), "Connection lost");
}

TEST_F(Connected, BurstOfManyMegabytesIsDeliveredOverSeveralPollsWithBoundedBuffer) {
  constexpr int frames = 70;
  const std::string text(60'000, 'x');  // 70 frames of about 60 kB: over 4 MB in all
  // Writing over 4 MB can block until the client reads, and the reading happens in the polls on
  // this thread, so the write needs a thread of its own.
  std::thread writer([&] {
    std::vector<uint8_t> all;
    for (int i = 0; i < frames; ++i) {
      // The index at the end makes each text different, so the last message can be told from the
      // others.
      const auto frame = chat_frame(text + std::to_string(i));
      all.insert(all.end(), frame.begin(), frame.end());
    }
    peer->write_all(all);
  });
  int polls = 0;
  size_t largest_buffer = 0;
  const bool all_arrived = poll_until(
      net,
      [&] {
        ++polls;
        largest_buffer = std::max(largest_buffer, net.inbuf_bytes());
        // A lost connection also ends the wait, so a failure shows at once in the checks below
        // instead of after 20 seconds.
        return net.inbox().size() == frames || !net.connected();
      },
      20s);
  // Joined before any ASSERT, because those return from the test and destroying a joinable thread
  // terminates the process.
  writer.join();
  ASSERT_TRUE(all_arrived);
  EXPECT_TRUE(net.connected()) << net.error().value_or("");
  ASSERT_EQ(net.inbox().size(), static_cast<size_t>(frames));
  EXPECT_EQ(chat_text(net.inbox().back()), text + std::to_string(frames - 1));
  EXPECT_GT(polls, 3);
  // The buffer is sampled after each poll, and may exceed the cap by at most one read piece.
  EXPECT_LE(largest_buffer, shared::READ_BUFFER_CAP + shared::READ_PIECE_BYTES);
}

TEST_F(Connected, ConnectWhileConnectedSaysGoodbyeFirst) {
  // The peer is still the server end of the old connection, so the goodbye and the close are
  // looked for there. The new connection is never accepted; the listen queue is enough for it to
  // complete.
  net.connect(listener.address());
  const std::vector<uint8_t> goodbye =
      shared::encode(shared::ClientMessage{shared::client_message::Disconnect{}});
  EXPECT_EQ(peer->read_bytes(goodbye.size()), goodbye);
  EXPECT_TRUE(peer->sees_close());
  // No poll has run since connect, so the new attempt cannot have been taken up yet.
  EXPECT_TRUE(net.connecting());
  EXPECT_FALSE(net.connected());
  ASSERT_TRUE(poll_until(net, [&] { return net.connected(); }));
}

TEST_F(Connected, DisconnectSaysGoodbyeAndKeepsErrorAndInbox) {
  // The inbox and the error are filled by hand to show that disconnect touches neither, so
  // messages already received can still be handled.
  net.inbox().push_back(sm::SelectCharacterOk{});
  net.set_error("kept");
  net.disconnect();
  const std::vector<uint8_t> goodbye =
      shared::encode(shared::ClientMessage{shared::client_message::Disconnect{}});
  EXPECT_EQ(peer->read_bytes(goodbye.size()), goodbye);
  EXPECT_FALSE(net.connected());
  EXPECT_FALSE(net.socket().has_value());
  EXPECT_EQ(net.inbox().size(), 1u);
  EXPECT_EQ(net.error(), "kept");
}

// The network client's warnings, as the log's layers see them.
struct NetWarnings : engine::log::Layer {
  // Held while a line is appended, since events may be logged from more than one thread.
  std::mutex lock;
  std::vector<std::string> lines;
  void on_event(const engine::log::Event& event, const engine::log::SpanStack&) override {
    // Other targets and levels are ignored, which lets the tests compare the whole list instead of
    // searching it.
    if (event.target != "client::net" || event.level != engine::log::Level::Warn) return;
    const std::lock_guard guard(lock);
    lines.emplace_back(event.message);
  }
};

// The layer goes in before the connection is made, so a warning during connecting would also land
// in the list and fail the exact comparisons. The log's layers and console switch outlive a test,
// so TearDown has to put them back for the next one.
struct Diagnostics : Connected {
  void SetUp() override {
    engine::log::set_console_output(false);
    engine::log::add_layer(warnings);
    Connected::SetUp();
  }
  void TearDown() override {
    engine::log::clear_layers();
    engine::log::set_console_output(true);
  }
  std::shared_ptr<NetWarnings> warnings = std::make_shared<NetWarnings>();
};

TEST_F(Diagnostics, AFailedWriteIsLoggedWithItsErrorAndThenAsTheLostConnection) {
  ASSERT_EQ(::shutdown(*net.socket(), SHUT_WR), 0);  // every further write fails
  EXPECT_FALSE(net.send(shared::client_message::ListCharacters{}));
  net.poll();
  EXPECT_EQ(net.error(), "Connection lost");
  // Expected twice: send tries to write at once and fails, leaving the frame queued, then the poll
  // fails on the same bytes before it drops the connection.
  const std::string write_error = "[net] flush_outbox write error: IoError { message: \"Broken pipe\" }";
  EXPECT_EQ(warnings->lines,
            (std::vector<std::string>{write_error, write_error,
                                      "[net] poll: flush_outbox failed -> Connection lost"}));
}

TEST_F(Diagnostics, APeerThatClosesIsLoggedWithTheReadOutcome) {
  peer->close();
  ASSERT_TRUE(poll_until(net, [&] { return !net.connected(); }));
  EXPECT_EQ(warnings->lines, std::vector<std::string>{"[net] poll: read_into -> Closed -> Connection lost"});
}

TEST(NetClient, SendWhileNotConnectedDropsTheMessageQuietly) {
  NetClient net;
  EXPECT_FALSE(net.send(shared::client_message::ListCharacters{}));
  EXPECT_TRUE(net.outbox().empty());
  EXPECT_FALSE(net.error().has_value());
}

// A descriptor number past the process's limit is never open.
shared::net::NativeSocket never_open_descriptor() {
  // Descriptors are numbered from 0, so with a limit of 1024 the highest is 1023 and this returns
  // 1024. The clamp keeps an unlimited or very large limit within the range of an int.
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  return static_cast<shared::net::NativeSocket>(std::min<rlim_t>(limit.rlim_cur, INT_MAX - 1));
}

// Each case breaks a different stage: resolving, the worker itself, or setting up the socket after
// a connect that seemed to succeed. An exception from either hook must end as an error text and
// not escape from poll.
TEST(NetClient, FailedAttemptsEndWithTheirText) {
  using ConnectHook = std::function<ConnectOutcome(const SocketAddress&, std::chrono::milliseconds)>;
  struct Case {
    std::string address;
    std::function<Resolved(const std::string&)> resolve;
    ConnectHook connect;  // none: the real one
    std::string expected;
  };
  const auto one_address = [](const std::string&) { return Resolved{std::vector{SocketAddress{}}}; };
  const Case cases[] = {
      {"somewhere:25000",
       [](const std::string&) { return Resolved{std::vector<SocketAddress>{}}; },
       {},
       "no addresses resolved"},
      {"no-port-here", resolve_address, {}, "invalid socket address"},
      {"x:1",
       [](const std::string&) -> Resolved { throw std::runtime_error("resolver broke"); },
       {},
       "connect worker died"},
      {"x:1", one_address,
       [](const SocketAddress&, std::chrono::milliseconds) -> ConnectOutcome { throw std::bad_alloc(); },
       "connect worker died"},
      {"x:1", one_address,
       [](const SocketAddress&, std::chrono::milliseconds) {
         return ConnectOutcome{Descriptor(never_open_descriptor())};
       },
       "socket setup failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    NetClient net;
    net.hooks().resolve = c.resolve;
    // An empty function would throw when called, so the built-in hook is replaced only when the
    // case brings its own.
    if (c.connect) net.hooks().connect = c.connect;
    net.connect(c.address);
    ASSERT_TRUE(poll_until(net, [&] { return !net.connecting(); })) << c.address;
    EXPECT_FALSE(net.connected());
    EXPECT_EQ(net.error(), c.expected);
  }
}

TEST(NetClient, AnAttemptOverTenSecondsTimesOutAndClosesTheLateSocket) {
  LoopbackListener listener;
  NetInstant now = std::chrono::steady_clock::now();
  std::promise<void> gate;
  // The resolve hook is stored in a std::function, which needs a copyable callable; a
  // shared_future can be copied, a plain future cannot.
  std::shared_future<void> opened = gate.get_future().share();
  NetClient net;
  net.hooks().now = [&now] { return now; };
  // Holds the worker inside resolving until the gate opens, so the attempt is certain to be
  // unfinished while the clock moves.
  net.hooks().resolve = [opened](const std::string& address) {
    opened.wait();
    return resolve_address(address);
  };
  net.connect(listener.address());

  now += 10s;  // exactly ten seconds still counts as in time
  net.poll();
  EXPECT_TRUE(net.connecting());
  EXPECT_FALSE(net.error().has_value());

  // The clock stands at 10.5 seconds before the gate opens, so the connection can only be made
  // after the limit has passed.
  now += 500ms;
  gate.set_value();
  std::optional<LoopbackPeer> peer = listener.accept();
  ASSERT_TRUE(peer.has_value()) << "the worker connects in the background";
  // Gives the worker time to hand over its socket, so the poll has a finished connection before it
  // and must still report the timeout and close that socket.
  std::this_thread::sleep_for(50ms);
  net.poll();
  EXPECT_FALSE(net.connecting());
  EXPECT_FALSE(net.connected());
  EXPECT_EQ(net.error(), "connection timed out");
  EXPECT_TRUE(peer->sees_close());
}

TEST_F(Connected, ANewConnectClearsTheErrorAndBuffersButNotTheInbox) {
  const std::vector<uint8_t> frame = chat_frame("cut off");
  // Three bytes are fewer than the four of a length header, so no frame can be cut and they stay
  // in the buffer.
  ASSERT_TRUE(peer->write_all(std::span(frame).first(3)));
  ASSERT_TRUE(poll_until(net, [&] { return net.inbuf_bytes() == 3; }));
  net.hooks().resolve = [](const std::string&) { return Resolved{std::vector<SocketAddress>{}}; };
  net.set_error("old");
  net.outbox().queue(std::vector<uint8_t>{4});
  net.inbox().push_back(sm::DeleteCharacterOk{});
  net.connect("x:1");
  // The resolver finds no addresses, but that failure is reported only by a poll. None has run, so
  // the error is still empty and the attempt still counts as connecting.
  EXPECT_FALSE(net.error().has_value());
  EXPECT_EQ(net.inbuf_bytes(), 0u);
  EXPECT_TRUE(net.outbox().empty());
  EXPECT_EQ(net.inbox().size(), 1u);
  EXPECT_TRUE(net.connecting());
}

}  // namespace
}  // namespace client
