#include "shared/net/frames.hpp"

#include <algorithm>
#include <utility>

#include "shared/net/platform.hpp"

namespace shared::net {

StreamRead SocketStream::read_some(std::span<uint8_t> into) {
#ifdef _WIN32
  const int size = static_cast<int>(std::min<size_t>(into.size(), INT_MAX));
  const int got = ::recv(static_cast<SOCKET>(socket), reinterpret_cast<char*>(into.data()), size, 0);
#else
  const ssize_t got = ::recv(socket, into.data(), into.size(), 0);
#endif
  if (got >= 0) return {StreamStatus::Data, static_cast<size_t>(got), {}};
  const int code = platform::last_error();
  if (code == platform::WOULD_BLOCK || code == EAGAIN) return {StreamStatus::WouldBlock, 0, {}};
  if (code == platform::INTERRUPTED) return {StreamStatus::Interrupted, 0, {}};
  return {StreamStatus::Failed, 0, platform::system_text(code)};
}

template <Message M>
FramesRead<M> FrameReader<M>::read(NativeSocket socket, ReadLimit limit) {
  FramesRead<M> got;
  SocketStream stream{socket};
  std::size_t fresh = 0;
  for (int filling = 0; filling < limit.fillings; ++filling) {
    const std::size_t before = buffer_.size();
    got.stream = read_into(stream, buffer_);
    fresh += buffer_.size() - before;
    // A failed read leaves what it took undecoded: nothing after a broken stream is trusted.
    if (!got.stream.ok()) return got;
    FrameBatch<M> batch = decode_frames<M>(buffer_);
    // A batch with a bad frame is dropped whole: the connection ends there.
    if (!batch.ok()) {
      got.bad_frame = batch.take_error();
      return got;
    }
    for (M& message : batch.value())
      got.messages.push_back(std::move(message));
    if (!got.ended()) got.before_end = got.messages.size();
    if (got.stream.value() != ReadStatus::MorePending || fresh >= limit.fresh_bytes) return got;
  }
  return got;
}

template class FrameReader<ClientMessage>;
template class FrameReader<ServerMessage>;

void FrameWriter::queue(std::span<const uint8_t> bytes) {
  // The written front goes once it is at least half of what is kept, so a slow reader costs no more than
  // one move per byte.
  if (sent_ > 0 && sent_ * 2 >= bytes_.size()) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(sent_));
    sent_ = 0;
  }
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

Result<Flushed> FrameWriter::flush(NativeSocket socket) {
  while (sent_ < bytes_.size()) {
    const WriteOutcome outcome = write_some(socket, std::span<const uint8_t>(bytes_).subspan(sent_));
    switch (outcome.status) {
      case WriteStatus::Wrote:
        if (outcome.count == 0) return Failure{};
        sent_ += outcome.count;
        break;
      case WriteStatus::WouldBlock:
        return Flushed::WouldBlock;
      case WriteStatus::Interrupted:
        break;
      case WriteStatus::Failed:
        return Failure{outcome.message};
    }
  }
  clear();
  return Flushed::All;
}

void FrameWriter::clear() {
  bytes_.clear();
  sent_ = 0;
}

}  // namespace shared::net
