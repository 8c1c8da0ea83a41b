#pragma once
// The one way client and test server move frames over a socket: a reader that drains what arrived and cuts
// it into messages, and a writer that keeps what the socket has not taken yet.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "shared/net/socket.hpp"
#include "shared/proto.hpp"
#include "shared/result.hpp"

namespace shared::net {

// A connected socket seen as the byte stream `read_into` drains. It does not own the socket.
struct SocketStream {
  NativeSocket socket;

  // One non-blocking receive into `into`.
  StreamRead read_some(std::span<uint8_t> into);
};

static_assert(ByteStream<SocketStream>);

// How much one read may take in, so that one busy connection cannot hold up the rest: it stops after this
// many fillings of the buffer, or once this many new bytes arrived.
struct ReadLimit {
  int fillings = INT_MAX;
  std::size_t fresh_bytes = SIZE_MAX;
};

template <class M>
struct FramesRead {
  std::vector<M> messages;     // every complete frame that arrived, in order
  std::size_t before_end = 0;  // how many of them arrived before the read that saw the stream end
  ReadResult stream = ReadStatus::Drained;  // Drained or MorePending while open; Closed or failed at the end
  std::optional<IoError> bad_frame;  // a frame that cannot be decoded; the connection is of no further use

  bool ended() const { return !stream.ok() || stream.value() == ReadStatus::Closed; }
};

template <Message M>
class FrameReader {
 public:
  // Takes in what the socket has ready, within `limit`, and cuts every complete frame off the buffer; a
  // partial frame waits for the next call.
  FramesRead<M> read(NativeSocket socket, ReadLimit limit);

  std::size_t buffered() const { return buffer_.size(); }
  void clear() { buffer_.clear(); }

 private:
  std::vector<uint8_t> buffer_;
};

extern template class FrameReader<ClientMessage>;
extern template class FrameReader<ServerMessage>;

enum class Flushed : uint8_t { All, WouldBlock };

// Encoded frames the socket has not taken yet, in order.
class FrameWriter {
 public:
  void queue(std::span<const uint8_t> bytes);
  // Writes what the socket takes, retrying interrupted writes. A failure's text is the system's; it is
  // empty when the socket took nothing without saying why.
  Result<Flushed> flush(NativeSocket socket);

  std::size_t pending() const { return bytes_.size() - sent_; }
  bool empty() const { return pending() == 0; }
  void clear();

 private:
  std::vector<uint8_t> bytes_;
  std::size_t sent_ = 0;  // bytes at the front of `bytes_` already written
};

}  // namespace shared::net
