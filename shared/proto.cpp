/*
 * Turns messages into length-prefixed frames and cuts them back out of a receive buffer that may
 * hold several frames or part of one. Encoding measures the message first, then writes header and
 * payload into a single allocation. Decoding walks the buffer with an offset and leaves the loop
 * at a partial frame or an error; either way the consumed frames are erased before anything is
 * returned.
 */
#include "shared/proto.hpp"

#include <cstdio>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

namespace shared {

IoError frame_err(std::string text) {
  return IoError{IoErrorKind::InvalidData, std::move(text)};
}

template <Message M>
std::vector<uint8_t> encode(const M& message) {
  const size_t payload_size = wire_size(message);
  if (payload_size > std::numeric_limits<uint32_t>::max()) {
    // Nothing this protocol carries comes near 4 GiB; a payload that large is a broken invariant.
    std::fputs("serialize message\n", stderr);
    std::abort();
  }
  std::vector<uint8_t> frame(FRAME_HEADER_BYTES + payload_size);
  const auto length = static_cast<uint32_t>(payload_size);
  // Most significant byte first: a payload of 300 bytes gives the header 0, 0, 1, 44.
  frame[0] = static_cast<uint8_t>(length >> 24);
  frame[1] = static_cast<uint8_t>(length >> 16);
  frame[2] = static_cast<uint8_t>(length >> 8);
  frame[3] = static_cast<uint8_t>(length);
  write_value(frame.data() + FRAME_HEADER_BYTES, frame.data() + frame.size(), message);
  return frame;
}

template <Message M>
DecodeResult<M> decode_message(std::span<const uint8_t> payload) {
  return decode_value<M>(payload);
}

template <Message M>
FrameBatch<M> decode_frames(std::vector<uint8_t>& buffer) {
  std::vector<M> messages;
  std::optional<IoError> error;
  // Consumed frames are removed once, after the loop: removing each at once would move the rest of a full
  // buffer once per small frame.
  size_t consumed = 0;
  // The offset never passes the end of the buffer, so this unsigned subtraction cannot wrap.
  while (buffer.size() - consumed >= FRAME_HEADER_BYTES) {
    const uint8_t* header = buffer.data() + consumed;
    const size_t length =
        (size_t{header[0]} << 24) | (size_t{header[1]} << 16) | (size_t{header[2]} << 8) | size_t{header[3]};
    if (length > FRAME_CAP) {
      error = frame_err("frame length over cap");
      break;
    }
    if (buffer.size() - consumed - FRAME_HEADER_BYTES < length) break;
    const std::span<const uint8_t> payload(header + FRAME_HEADER_BYTES, length);
    Reader reader{payload};
    // Decodes straight into a newly appended element; if that fails, the half-filled element goes
    // away with the whole vector, because the error is returned instead.
    if (!read_value(reader, messages.emplace_back())) {
      error = frame_err(fmt::format("undecodable frame ({} B): {}", length, describe(reader.failure)));
      break;
    }
    // Advances by the announced length, not by what the reader used, so payload bytes left unread
    // after the message do not shift the next frame.
    consumed += FRAME_HEADER_BYTES + length;
  }
  buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(consumed));
  if (error) return std::move(*error);
  return messages;
}

template std::vector<uint8_t> encode(const ClientMessage&);
template std::vector<uint8_t> encode(const ServerMessage&);
template DecodeResult<ClientMessage> decode_message(std::span<const uint8_t>);
template DecodeResult<ServerMessage> decode_message(std::span<const uint8_t>);
template FrameBatch<ClientMessage> decode_frames(std::vector<uint8_t>&);
template FrameBatch<ServerMessage> decode_frames(std::vector<uint8_t>&);

}  // namespace shared
