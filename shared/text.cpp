#include "shared/text.hpp"

#include <algorithm>
#include <new>
#include <ostream>

#include "shared/wire.hpp"

namespace shared {

TextBlock* TextBlock::create(size_t capacity) {
  void* memory = ::operator new(sizeof(TextBlock) + capacity);
  return new (memory) TextBlock;
}

void TextBlock::destroy(TextBlock* block) {
  block->~TextBlock();
  ::operator delete(block);
}

void Text::assign_long(std::string_view text) {
  TextBlock* block = TextBlock::create(text.size());
  std::memcpy(block->bytes(), text.data(), text.size());
  set_heap(Heap{block->bytes(), text.size(), block});
}

std::ostream& operator<<(std::ostream& out, const Text& text) {
  return out << text.view();
}

void TextPool::refill(size_t needed, size_t payload_left) {
  TextBlock::release(block_);
  // A text longer than the reservation limit has already been found complete in the payload: it gets a block
  // of its own size, never more.
  const size_t capacity = std::max(needed, std::min(payload_left, RESERVE_LIMIT_BYTES - sizeof(TextBlock)));
  block_ = TextBlock::create(capacity);
  used_ = 0;
  free_ = capacity;
}

}  // namespace shared
