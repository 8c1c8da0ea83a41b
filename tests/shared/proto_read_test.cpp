// Draining a non-blocking stream into the receive buffer, over a real socket pair and over scripted streams.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

#include "shared/net/frames.hpp"
#include "shared/proto.hpp"

namespace shared {
namespace {

namespace sm = server_message;

// Both ends of a connected local stream socket, the reading end non-blocking.
class SocketPair : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends_), 0);
    ASSERT_EQ(::fcntl(ends_[0], F_SETFL, ::fcntl(ends_[0], F_GETFL) | O_NONBLOCK), 0);
  }
  void TearDown() override {
    for (int& end : ends_)
      close_end(end);
  }
  void close_end(int& end) {
    if (end >= 0) ::close(end);
    end = -1;
  }
  void write_all(const std::vector<uint8_t>& bytes) { write_all_to(ends_[1], bytes); }
  static void write_all_to(int fd, const std::vector<uint8_t>& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
      if (n <= 0) return;
      written += static_cast<size_t>(n);
    }
  }
  void wait_readable() {
    pollfd ready{ends_[0], POLLIN, 0};
    ::poll(&ready, 1, 5'000);
  }

  int ends_[2] = {-1, -1};
};

TEST_F(SocketPair, ReadInto_TakesEverythingWaitingThenReportsDrained) {
  std::vector<uint8_t> sent(20'000);
  for (size_t i = 0; i < sent.size(); ++i)
    sent[i] = static_cast<uint8_t>(i * 7);
  // A local socket buffer may hold less than 20,000 bytes at once: write from a thread and read until all
  // came.
  std::thread writer([&] { write_all(sent); });
  std::vector<uint8_t> buffer;
  net::SocketStream stream{ends_[0]};
  while (buffer.size() < sent.size()) {
    wait_readable();
    const ReadResult result = read_into(stream, buffer);
    ASSERT_EQ(result.value(), ReadStatus::Drained);
  }
  writer.join();
  EXPECT_EQ(buffer, sent);
  EXPECT_EQ(read_into(stream, buffer).value(), ReadStatus::Drained);
}

TEST_F(SocketPair, ReadInto_ClosedPeerReportsClosed) {
  write_all({1, 2, 3});
  close_end(ends_[1]);
  std::vector<uint8_t> buffer;
  net::SocketStream stream{ends_[0]};
  const ReadResult result = read_into(stream, buffer);
  EXPECT_EQ(result.value(), ReadStatus::Closed);
  EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(SocketPair, ReadInto_SocketFailureCarriesTheSystemText) {
  std::vector<uint8_t> buffer;
  net::SocketStream stream{-1};
  const ReadResult result = read_into(stream, buffer);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, IoErrorKind::Other);
  EXPECT_EQ(result.error().message, std::strerror(EBADF));
}

// Megabytes of small valid frames, far more than one receive buffer: every one is decoded, nothing fails, and
// the buffer never grows past its cap plus one read piece.
TEST_F(SocketPair, ReadInto_ManyMegabytesOfSmallFramesAllArriveWithinTheCap) {
  constexpr size_t frame_count = 200'000;
  std::thread writer([this] {
    std::vector<uint8_t> batch;
    for (size_t i = 0; i < frame_count; ++i) {
      const std::vector<uint8_t> frame = encode(
          ServerMessage{sm::Chat{"server", "line " + std::to_string(i), static_cast<int64_t>(i), false}});
      batch.insert(batch.end(), frame.begin(), frame.end());
      if (batch.size() > 64 * 1024) {
        write_all(batch);
        batch.clear();
      }
    }
    write_all(batch);
    close_end(ends_[1]);
  });

  std::vector<uint8_t> buffer;
  net::SocketStream stream{ends_[0]};
  size_t received = 0;
  size_t largest_buffer = 0;
  bool closed = false;
  while (!closed) {
    const ReadResult result = read_into(stream, buffer);
    ASSERT_TRUE(result.ok()) << result.error().message;
    largest_buffer = std::max(largest_buffer, buffer.size());
    closed = result.value() == ReadStatus::Closed;
    FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
    ASSERT_TRUE(batch.ok()) << batch.error().message;
    for (const ServerMessage& message : batch.value()) {
      ASSERT_EQ(std::get<sm::Chat>(message).time, static_cast<int64_t>(received));
      ++received;
    }
    // Let the writer fill the socket again so that reads find a full buffer's worth waiting.
    if (result.value() == ReadStatus::Drained) wait_readable();
  }
  writer.join();
  EXPECT_EQ(received, frame_count);
  EXPECT_TRUE(buffer.empty());
  EXPECT_LE(largest_buffer, READ_BUFFER_CAP + READ_PIECE_BYTES);
}

// A stream that plays back a script of read results.
struct ScriptedStream {
  std::deque<StreamRead> script;
  size_t largest_request = 0;
  size_t reads = 0;

  StreamRead read_some(std::span<uint8_t> into) {
    ++reads;
    largest_request = std::max(largest_request, into.size());
    if (script.empty()) return {StreamStatus::WouldBlock, 0, {}};
    StreamRead next = std::move(script.front());
    script.pop_front();
    if (next.status == StreamStatus::Data) {
      next.count = std::min(next.count, into.size());
      std::fill_n(into.begin(), next.count, uint8_t{0x5A});
    }
    return next;
  }
};

// Endless data: as if the peer had sent more than a whole receive buffer.
struct FloodStream {
  StreamRead read_some(std::span<uint8_t> into) {
    std::fill(into.begin(), into.end(), uint8_t{0});
    return {StreamStatus::Data, into.size(), {}};
  }
};

TEST(ReadInto, ReadsInPiecesAndRetriesInterruptedReads) {
  ScriptedStream stream;
  stream.script = {{StreamStatus::Data, 100'000, {}},
                   {StreamStatus::Interrupted, 0, {}},
                   {StreamStatus::Data, 10, {}},
                   {StreamStatus::WouldBlock, 0, {}}};
  std::vector<uint8_t> buffer{1, 2};
  const ReadResult result = read_into(stream, buffer);
  EXPECT_EQ(result.value(), ReadStatus::Drained);
  EXPECT_EQ(stream.largest_request, READ_PIECE_BYTES);
  EXPECT_EQ(buffer.size(), 2 + READ_PIECE_BYTES + 10);
  EXPECT_EQ(buffer[0], 1);
}

TEST(ReadInto, OtherFailuresReturnTheirText) {
  ScriptedStream stream;
  stream.script = {{StreamStatus::Failed, 0, "Connection reset by peer"}};
  std::vector<uint8_t> buffer;
  const ReadResult result = read_into(stream, buffer);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), (IoError{IoErrorKind::Other, "Connection reset by peer"}));
}

TEST(ReadInto, StopsAtTheReadBufferCapAndReportsMorePending) {
  FloodStream stream;
  std::vector<uint8_t> buffer;
  const ReadResult result = read_into(stream, buffer);
  EXPECT_EQ(result.value(), ReadStatus::MorePending);
  EXPECT_GE(buffer.size(), READ_BUFFER_CAP);
  EXPECT_LT(buffer.size(), READ_BUFFER_CAP + READ_PIECE_BYTES);

  // A full buffer is not read into again until frames have been cut off it.
  const size_t full = buffer.size();
  EXPECT_EQ(read_into(stream, buffer).value(), ReadStatus::MorePending);
  EXPECT_EQ(buffer.size(), full);
}

TEST(ReadInto, HeaderOverCapStillFailsAtOnce) {
  // A hostile header is refused as soon as its four bytes are in, not after a buffer's worth of payload.
  ScriptedStream stream;
  stream.script = {{StreamStatus::Data, 4, {}}};
  std::vector<uint8_t> buffer;
  ASSERT_EQ(read_into(stream, buffer).value(), ReadStatus::Drained);
  ASSERT_EQ(buffer.size(), 4u);  // 5A 5A 5A 5A announces far more than the cap
  const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
  ASSERT_FALSE(batch.ok());
  EXPECT_EQ(batch.error().message, "frame length over cap");
}

}  // namespace
}  // namespace shared
