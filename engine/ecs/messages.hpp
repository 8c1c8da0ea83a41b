#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace engine {

// A message stream. Messages written in one frame stay readable through the next one, so a reader
// that runs before the writer in the frame order still sees each message once; `update` (run by the
// app at the start of every frame) drops the older frame's messages.
template <class T>
class Messages {
 public:
  void emit(T message) { items_.push_back(std::move(message)); }

  void update() {
    items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(older_));
    first_id_ += older_;
    older_ = items_.size();
  }

  // Messages with an id at or after `cursor` (ids count every message ever written).
  std::span<const T> since(uint64_t cursor) const {
    const uint64_t skip = cursor > first_id_ ? cursor - first_id_ : 0;
    if (skip >= items_.size()) return {};
    return std::span<const T>(items_).subspan(static_cast<std::size_t>(skip));
  }
  uint64_t end_id() const { return first_id_ + items_.size(); }
  std::size_t size() const { return items_.size(); }

 private:
  std::vector<T> items_;
  uint64_t first_id_ = 0;
  std::size_t older_ = 0;
};

}  // namespace engine

namespace engine {

// A system's reading end of `Messages<T>`: `read()` yields what this reader has not seen yet.
template <class T>
class Receive {
 public:
  Receive(const Messages<T>& messages, uint64_t& cursor) : messages_(&messages), cursor_(&cursor) {}

  std::span<const T> read() {
    const auto unread = messages_->since(*cursor_);
    *cursor_ = messages_->end_id();
    return unread;
  }
  bool empty() const { return messages_->since(*cursor_).empty(); }

 private:
  const Messages<T>* messages_;
  uint64_t* cursor_;
};

// A system's writing end of `Messages<T>`.
template <class T>
class Emit {
 public:
  explicit Emit(Messages<T>& messages) : messages_(&messages) {}
  void emit(T message) { messages_->emit(std::move(message)); }

 private:
  Messages<T>* messages_;
};

}  // namespace engine
