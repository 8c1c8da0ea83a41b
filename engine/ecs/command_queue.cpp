/*
 * Places payloads one after another in fixed blocks and gives oversized ones their own allocation;
 * emptying the queue frees only the latter, so the blocks serve the next round.
 */
#include "engine/ecs/command_queue.hpp"

namespace engine {

void* CommandQueue::allocate(std::size_t size) {
  constexpr std::size_t align = alignof(std::max_align_t);
  // Rounds up to the alignment, 20 to 32 when it is 16, so that the next payload starts aligned
  // too.
  size = (size + align - 1) / align * align;
  if (size > block_size) {
    big_.push_back(std::make_unique<std::byte[]>(size));
    return big_.back().get();
  }
  if (blocks_.empty()) blocks_.push_back(std::make_unique<std::byte[]>(block_size));
  if (used_ + size > block_size) {
    ++block_;
    used_ = 0;
    if (block_ == blocks_.size()) blocks_.push_back(std::make_unique<std::byte[]>(block_size));
  }
  void* place = blocks_[block_].get() + used_;
  used_ += size;
  return place;
}

void CommandQueue::apply(World& world) {
  // Indexing, not iterators: a command may record more commands and grow the list.
  for (std::size_t i = 0; i < records_.size(); ++i) {
    // Copied, since a command that records another may reallocate `records_`.
    const Record record = records_[i];
    record.run_and_destroy(record.payload, &world);
  }
  records_.clear();
  big_.clear();
  block_ = 0;
  used_ = 0;
}

void CommandQueue::clear() {
  // A null world destroys the payload without running it.
  for (const Record& record : records_)
    record.run_and_destroy(record.payload, nullptr);
  records_.clear();
  big_.clear();
  block_ = 0;
  used_ = 0;
}

}  // namespace engine
