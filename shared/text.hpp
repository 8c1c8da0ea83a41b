#pragma once
// The text type of the world snapshot's records: a UTF-8 string value that keeps up to 31 bytes in place and
// longer texts in a shared, counted block of memory. A decoder hands every long text of one message out of
// one block (`TextPool`), so a snapshot of thousands of names costs no allocation per field; the block is
// freed with the last text that uses it, so no text ever outlives its bytes. Copies own their bytes: a copied
// name never keeps a whole message's block alive.

#include <algorithm>
#include <atomic>
#include <bit>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace shared {

// Counted memory for the bytes of long texts; the bytes follow the header.
struct TextBlock {
  std::atomic<size_t> refs{1};

  char* bytes() { return reinterpret_cast<char*>(this + 1); }
  static TextBlock* create(size_t capacity);
  static void release(TextBlock* block) {
    if (block && block->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy(block);
  }

 private:
  static void destroy(TextBlock* block);
};

template <class S>
concept TextLike = std::convertible_to<const S&, std::string_view>;

class Text {
 public:
  static constexpr size_t INLINE_CAPACITY = 31;

  Text() = default;
  Text(std::string_view text) { assign_owned(text); }
  template <class S>
  requires TextLike<S> &&
      (!std::same_as<std::remove_cvref_t<S>, Text>)&&(!std::same_as<std::remove_cvref_t<S>, std::string_view>)
          Text(const S& text)
      : Text(std::string_view(text)) {}

  Text(const Text& other) { assign_owned(other.view()); }
  Text(Text&& other) noexcept {
    std::memcpy(raw_, other.raw_, sizeof(raw_));
    other.reset_empty();
  }
  Text& operator=(const Text& other) {
    if (this != &other) {
      Text copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      release();
      std::memcpy(raw_, other.raw_, sizeof(raw_));
      other.reset_empty();
    }
    return *this;
  }
  ~Text() { release(); }

  // Bytes that already sit in `block`, which gains one reference; the caller keeps its own.
  static Text shared_in(TextBlock* block, const char* data, size_t size) {
    Text text;
    block->refs.fetch_add(1, std::memory_order_relaxed);
    text.set_heap(Heap{data, size, block});
    return text;
  }

  // A short text read out of a buffer that goes on for at least INLINE_CAPACITY bytes from `data`: one
  // fixed-size copy, whose bytes past `size` are never looked at.
  void assign_short_padded(const char* data, size_t size) {
    release();
    std::memcpy(raw_, data, INLINE_CAPACITY);
    raw_[TAG] = static_cast<uint8_t>(size);
  }

  // Every read of a text goes through here, thousands of times per snapshot: never a call.
  [[gnu::always_inline]] std::string_view view() const {
    if (!is_heap()) return {reinterpret_cast<const char*>(raw_), raw_[TAG]};
    const Heap heap = load_heap();
    return {heap.data, heap.size};
  }
  operator std::string_view() const { return view(); }
  // Kept in place, when INLINE_CAPACITY bytes are readable from `data()`, so that writing it out can copy a
  // fixed size.
  bool is_inline() const { return !is_heap(); }
  std::string str() const { return std::string(view()); }

  const char* data() const { return view().data(); }
  size_t size() const { return view().size(); }
  bool empty() const { return raw_[TAG] == 0; }
  const char* begin() const { return data(); }
  const char* end() const { return data() + size(); }
  char operator[](size_t index) const { return view()[index]; }
  void clear() {
    release();
    reset_empty();
  }

  friend bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend std::strong_ordering operator<=>(const Text& a, const Text& b) {
    if constexpr (std::endian::native == std::endian::little) {
      if (a.is_inline() && b.is_inline()) return compare_inline(a, b);
    }
    return a.view() <=> b.view();
  }
  template <class S>
  requires TextLike<S> &&(!std::same_as<S, Text>)friend bool operator==(const Text& a, const S& b) {
    return a.view() == std::string_view(b);
  }
  template <class S>
  requires TextLike<S> &&(!std::same_as<S, Text>)friend std::strong_ordering operator<=>(const Text& a,
                                                                                         const S& b) {
    return a.view() <=> std::string_view(b);
  }

 private:
  struct Heap {
    const char* data;
    size_t size;
    TextBlock* block;
  };
  static constexpr size_t TAG = 31;  // the last byte: the inline size, or HEAP_TAG
  static constexpr uint8_t HEAP_TAG = 0x80;
  static_assert(sizeof(Heap) < TAG);

  bool is_heap() const { return raw_[TAG] == HEAP_TAG; }

  // Map keys are compared on every insertion: two short texts compare eight bytes at a time, as big-endian
  // words, without a call.
  static std::strong_ordering compare_inline(const Text& a, const Text& b) {
    const size_t common = std::min(a.raw_[TAG], b.raw_[TAG]);
    for (size_t at = 0; at < common; at += 8) {
      uint64_t left, right;
      std::memcpy(&left, a.raw_ + at, sizeof(left));
      std::memcpy(&right, b.raw_ + at, sizeof(right));
      const size_t valid = common - at;
      if (valid < 8) {
        const uint64_t mask = (uint64_t{1} << (8 * valid)) - 1;
        left &= mask;
        right &= mask;
      }
      if (left != right) return __builtin_bswap64(left) <=> __builtin_bswap64(right);
    }
    return a.raw_[TAG] <=> b.raw_[TAG];
  }
  Heap load_heap() const {
    Heap heap;
    std::memcpy(&heap, raw_, sizeof(heap));
    return heap;
  }
  void set_heap(const Heap& heap) {
    std::memcpy(raw_, &heap, sizeof(heap));
    raw_[TAG] = HEAP_TAG;
  }
  void reset_empty() { raw_[TAG] = 0; }
  void release() {
    if (is_heap()) TextBlock::release(load_heap().block);
  }
  void assign_owned(std::string_view text) {
    if (text.size() > INLINE_CAPACITY) return assign_long(text);
    if (!text.empty()) std::memcpy(raw_, text.data(), text.size());
    raw_[TAG] = static_cast<uint8_t>(text.size());
  }
  void assign_long(std::string_view text);

  alignas(8) uint8_t raw_[32]{};
};

static_assert(sizeof(Text) == 32);

std::ostream& operator<<(std::ostream& out, const Text& text);
inline std::string_view format_as(const Text& text) {
  return text.view();
}

// Hands out the long texts of one decoded message from shared blocks. Each block is sized from what is left
// of the payload, so one block normally holds every long text of the message and never more bytes than the
// payload has; a block stays alive while any text in it does.
class TextPool {
 public:
  TextPool() = default;
  TextPool(const TextPool&) = delete;
  TextPool& operator=(const TextPool&) = delete;
  ~TextPool() { TextBlock::release(block_); }

  // `text` is followed by at most `payload_left` bytes of the same payload, itself included.
  Text make(std::string_view text, size_t payload_left) {
    if (text.size() <= Text::INLINE_CAPACITY) return Text(text);
    if (free_ < text.size()) refill(text.size(), payload_left);
    char* const place = block_->bytes() + used_;
    std::memcpy(place, text.data(), text.size());
    used_ += text.size();
    free_ -= text.size();
    return Text::shared_in(block_, place, text.size());
  }

 private:
  void refill(size_t needed, size_t payload_left);

  TextBlock* block_ = nullptr;
  size_t used_ = 0;
  size_t free_ = 0;
};

}  // namespace shared

template <>
struct std::hash<shared::Text> {
  size_t operator()(const shared::Text& text) const noexcept {
    return std::hash<std::string_view>{}(text.view());
  }
};
