// The network pieces client and test server share: the frame reader and writer over a real socket pair, and
// listening, accepting and connecting on the loopback.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "shared/net/frames.hpp"
#include "shared/net/socket.hpp"
#include "shared/proto.hpp"

namespace shared::net {
namespace {

namespace sm = server_message;

// Gives the complete frame with its length prefix, ready to be sent as raw bytes. Only the text
// varies between calls.
std::vector<uint8_t> chat_frame(std::string text) {
  return encode(ServerMessage{sm::Chat{"ann", std::move(text), 7, false}});
}

// Another kind of message gives a marker text, so the comparison fails with something readable
// instead of std::get throwing.
std::string chat_text(const ServerMessage& message) {
  const auto* chat = std::get_if<sm::Chat>(&message);
  return chat ? chat->text : "<not a chat line>";
}

// Both ends of a connected local stream socket, both non-blocking.
struct Ends : ::testing::Test {
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // From here on the Descriptors own the two sockets, so a failed assertion further down does
    // not leak them.
    near = Descriptor(ends[0]);
    far = Descriptor(ends[1]);
    ASSERT_TRUE(set_nonblocking(near));
    ASSERT_TRUE(set_nonblocking(far));
  }
  void send_to_near(std::span<const uint8_t> bytes) const {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal that would end
    // the test process. The sockets do not block, so the check also makes sure that the whole
    // piece went out at once.
    ASSERT_EQ(::send(far.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  void wait_readable() const {
    // Waits at most five seconds, so a lost write shows up as a failed check later and not as a
    // hang.
    pollfd ready{near.get(), POLLIN, 0};
    ::poll(&ready, 1, 5'000);
  }

  Descriptor near;
  Descriptor far;
  // Keeps the bytes of an unfinished frame between reads, so one reader has to serve the whole
  // stream.
  FrameReader<ServerMessage> reader;
};

TEST_F(Ends, FramesAreCutWhenCompleteAndTheReadThatSeesTheEndSaysSo) {
  const std::vector<uint8_t> first = chat_frame("split");
  // Five bytes cover only the length prefix and the tag, so no frame is complete yet and all five
  // stay buffered.
  send_to_near(std::span(first).first(5));
  wait_readable();
  FramesRead<ServerMessage> read = reader.read(near.get(), {});
  EXPECT_TRUE(read.messages.empty());
  EXPECT_EQ(read.stream.value(), ReadStatus::Drained);
  EXPECT_EQ(reader.buffered(), 5u);

  send_to_near(std::span(first).subspan(5));
  send_to_near(chat_frame("last words"));
  // Closing the far end before the read lets one call see the rest of the first frame, the whole
  // second one and the end of the stream.
  far.reset();
  wait_readable();
  read = reader.read(near.get(), {});
  ASSERT_EQ(read.messages.size(), 2u);
  EXPECT_EQ(chat_text(read.messages[0]), "split");
  EXPECT_EQ(chat_text(read.messages[1]), "last words");
  EXPECT_EQ(read.stream.value(), ReadStatus::Closed);
  EXPECT_TRUE(read.ended());
  EXPECT_EQ(read.before_end, 0u) << "both came with the read that saw the close";
  EXPECT_EQ(reader.buffered(), 0u);
}

TEST_F(Ends, ABadFrameEndsTheReadAndDropsItsBatch) {
  std::vector<uint8_t> bytes = chat_frame("before the bad one");
  // The length is read with its highest byte first: 0x00100001 is one more than 1,048,576. The
  // four prefix bytes are enough for the refusal, and no payload has to arrive.
  const std::vector<uint8_t> over_cap = {0x00, 0x10, 0x00, 0x01};  // 1,048,577
  bytes.insert(bytes.end(), over_cap.begin(), over_cap.end());
  send_to_near(bytes);
  wait_readable();
  const FramesRead<ServerMessage> read = reader.read(near.get(), {});
  ASSERT_TRUE(read.bad_frame.has_value());
  EXPECT_EQ(read.bad_frame->message, "frame length over cap");
  // The good frame ahead of the bad one is dropped as well, and a bad frame is reported separately
  // from the end of the stream.
  EXPECT_TRUE(read.messages.empty());
  EXPECT_FALSE(read.ended());
}

TEST_F(Ends, TheWriterKeepsWhatTheSocketDidNotTakeAndSendsItInOrder) {
  // With a small send buffer, the 1 MiB below cannot go out in a single flush while no one is
  // reading.
  const int small = 16 << 10;
  ASSERT_EQ(::setsockopt(near.get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
  std::vector<uint8_t> bytes(1 << 20);
  // i * 31 alone repeats every 256 bytes. Adding i / 997 shifts the pattern along the way, so lost
  // or swapped pieces show up in the comparison.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i * 31 + i / 997);
  FrameWriter writer;
  // Queued in two parts to show that the order also holds across separate calls.
  writer.queue(std::span(bytes).first(1000));
  writer.queue(std::span(bytes).subspan(1000));
  Result<Flushed> flushed = writer.flush(near.get());
  ASSERT_TRUE(flushed.ok());
  ASSERT_EQ(flushed.value(), Flushed::WouldBlock);
  EXPECT_GT(writer.pending(), 0u);
  EXPECT_LT(writer.pending(), bytes.size());

  std::vector<uint8_t> received;
  // Reading and flushing take turns on one thread: each read makes room for the next flush. A read
  // that finds nothing returns -1 and is skipped, and the loop goes on.
  while (received.size() < bytes.size()) {
    uint8_t piece[65536];
    const ssize_t got = ::recv(far.get(), piece, sizeof piece, 0);
    if (got > 0) received.insert(received.end(), piece, piece + got);
    flushed = writer.flush(near.get());
    ASSERT_TRUE(flushed.ok()) << flushed.error();
  }
  EXPECT_EQ(received, bytes);
  EXPECT_EQ(flushed.value(), Flushed::All);
  EXPECT_TRUE(writer.empty());
}

TEST_F(Ends, AFailedWriteCarriesTheSystemTextAndKeepsTheBytes) {
  // Once the writing side is shut down, the next send fails with EPIPE.
  ASSERT_EQ(::shutdown(near.get(), SHUT_WR), 0);
  FrameWriter writer;
  writer.queue(chat_frame("never sent"));
  const Result<Flushed> flushed = writer.flush(near.get());
  ASSERT_FALSE(flushed.ok());
  EXPECT_EQ(flushed.error(), std::strerror(EPIPE));
  // A failed flush discards nothing: the whole frame is still pending.
  EXPECT_EQ(writer.pending(), chat_frame("never sent").size());
}

TEST(Listener, AcceptsWhatConnectsAndRefusesATakenPortOrAName) {
  // Port 0 lets the system choose a free port, and the listener reports the one it got, so
  // parallel test runs do not collide.
  Result<Listener> listener = listen_on("127.0.0.1", 0);
  ASSERT_TRUE(listener.ok()) << listener.error();
  ASSERT_NE(listener->port, 0);
  EXPECT_FALSE(accept_from(listener.value()).has_value()) << "no one waits yet";

  Resolved resolved = resolve_address("127.0.0.1:" + std::to_string(listener->port));
  ASSERT_TRUE(resolved.ok()) << resolved.error();
  ASSERT_FALSE(resolved.value().empty());
  Result<Descriptor> connected = connect_with_timeout(resolved.value().front(), std::chrono::seconds(4));
  ASSERT_TRUE(connected.ok()) << connected.error();
  std::optional<Accepted> accepted;
  // The new connection may take a moment to show up, so this asks up to 500 times, 2 ms apart, for
  // about a second in all.
  for (int i = 0; i < 500 && !accepted; ++i) {
    accepted = accept_from(listener.value());
    if (!accepted) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(accepted.has_value());
  EXPECT_TRUE(accepted->peer.starts_with("127.0.0.1:")) << accepted->peer;
  // The accepted socket has to be non-blocking already, without the caller setting it.
  EXPECT_NE(::fcntl(accepted->socket.get(), F_GETFL) & O_NONBLOCK, 0);

  // The first listener is still open, so its port is taken. The error names the failing step ahead
  // of the system's text.
  const Result<Listener> taken = listen_on("127.0.0.1", listener->port);
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error(), std::string("bind: ") + std::strerror(EADDRINUSE));
  // Listening takes only numeric addresses, so even localhost is refused and not looked up.
  const Result<Listener> named = listen_on("localhost", 0);
  ASSERT_FALSE(named.ok());
  EXPECT_EQ(named.error(), "not a numeric address: localhost");
}

TEST(ResolveAddress, AnAddressWithoutAUsablePortIsRefusedBeforeTheResolver) {
  // In turn: no colon, an empty port, one above the highest port 65535, a trailing letter, and
  // more digits than a port can have.
  for (const char* address : {"no-port-here", "host:", "host:65536", "host:12x", "host:123456"}) {
    const Resolved resolved = resolve_address(address);
    ASSERT_FALSE(resolved.ok()) << address;
    EXPECT_EQ(resolved.error(), "invalid socket address") << address;
  }
  // The brackets separate the colons of an IPv6 address from the one before the port.
  const Resolved bracketed = resolve_address("[::1]:25000");
  ASSERT_TRUE(bracketed.ok()) << bracketed.error();
  EXPECT_EQ(bracketed.value().size(), 1u);
}

}  // namespace
}  // namespace shared::net
