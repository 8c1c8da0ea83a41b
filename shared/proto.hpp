#pragma once
// Framing of the wire protocol: each frame is a 4-byte big-endian payload length and a payload holding
// exactly one message; the next frame starts right after. The operations take the message type as a
// parameter: the client encodes `ClientMessage` and decodes `ServerMessage`, a server does the reverse with
// the same code.

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "shared/messages.hpp"
#include "shared/result.hpp"
#include "shared/wire.hpp"

namespace shared {

inline constexpr size_t FRAME_HEADER_BYTES = 4;
// A header announcing more payload than this is refused at once, before the payload arrives.
inline constexpr size_t FRAME_CAP = 1'048'576;
// One largest frame with its header: a receive buffer this full always holds a complete frame to cut.
inline constexpr size_t READ_BUFFER_CAP = FRAME_CAP + FRAME_HEADER_BYTES;
// The socket is drained in pieces of this size through one scratch area on the stack.
inline constexpr size_t READ_PIECE_BYTES = 8'192;

template <class M>
concept Message = std::same_as<M, ClientMessage> || std::same_as<M, ServerMessage>;

enum class IoErrorKind : uint8_t {
  InvalidData,  // a frame that cannot be cut or decoded
  Other,        // a socket failure; the message is the system's text
};

// Its display is the message itself.
struct IoError {
  IoErrorKind kind = IoErrorKind::Other;
  std::string message;

  bool operator==(const IoError&) const = default;
};

// An error of kind invalid data carrying `text`.
IoError frame_err(std::string text);

// The frame of one message, allocated once at its exact final size: the payload length, then the payload.
// The writing side checks no cap.
template <Message M>
std::vector<uint8_t> encode(const M& message);

// One message read from the start of a payload; bytes after it are ignored.
template <Message M>
DecodeResult<M> decode_message(std::span<const uint8_t> payload);

// Either the messages cut from the buffer, in arrival order, or the error that ends the connection (messages
// decoded earlier in the same call are dropped with it).
template <class M>
using FrameBatch = Result<std::vector<M>, IoError>;

// Cuts every complete frame off the front of `buffer` and decodes it; a partial frame stays for the next
// call. On an error the offending frame stays at the front; after any error the buffer is of no further use.
template <Message M>
FrameBatch<M> decode_frames(std::vector<uint8_t>& buffer);

extern template std::vector<uint8_t> encode(const ClientMessage&);
extern template std::vector<uint8_t> encode(const ServerMessage&);
extern template DecodeResult<ClientMessage> decode_message(std::span<const uint8_t>);
extern template DecodeResult<ServerMessage> decode_message(std::span<const uint8_t>);
extern template FrameBatch<ClientMessage> decode_frames(std::vector<uint8_t>&);
extern template FrameBatch<ServerMessage> decode_frames(std::vector<uint8_t>&);

// What one non-blocking read of a byte stream gives.
enum class StreamStatus : uint8_t {
  Data,         // `count` bytes were read; 0 means the peer closed the connection
  WouldBlock,   // nothing more for now
  Interrupted,  // try again
  Failed,       // `message` is the system's text
};

struct StreamRead {
  StreamStatus status = StreamStatus::Data;
  size_t count = 0;
  std::string message;
};

// A non-blocking byte stream that `read_into` can drain (shared/net/frames.hpp adapts a socket).
template <class S>
concept ByteStream = requires(S& stream, std::span<uint8_t> into) {
  { stream.read_some(into) } -> std::same_as<StreamRead>;
};

enum class ReadStatus : uint8_t {
  Drained,      // the stream has nothing more for now and is still open
  MorePending,  // the buffer reached the read-buffer cap: cut its frames, then read again
  Closed,       // the peer closed the connection
};

// A failed read's error is the system's text.
using ReadResult = Result<ReadStatus, IoError>;

// Moves what the stream has ready onto the end of `buffer`, in pieces of READ_PIECE_BYTES, and stops once the
// buffer holds READ_BUFFER_CAP bytes or more, so it never grows past the cap plus one piece. Received data is
// never a reason to fail: a full buffer is reported as MorePending.
template <ByteStream S>
ReadResult read_into(S& stream, std::vector<uint8_t>& buffer) {
  std::array<uint8_t, READ_PIECE_BYTES> scratch;
  while (buffer.size() < READ_BUFFER_CAP) {
    const StreamRead got = stream.read_some(scratch);
    switch (got.status) {
      case StreamStatus::WouldBlock:
        return ReadStatus::Drained;
      case StreamStatus::Interrupted:
        continue;
      case StreamStatus::Failed:
        return IoError{IoErrorKind::Other, got.message};
      case StreamStatus::Data:
        break;
    }
    if (got.count == 0) return ReadStatus::Closed;
    buffer.insert(buffer.end(), scratch.data(), scratch.data() + got.count);
  }
  return ReadStatus::MorePending;
}

}  // namespace shared
