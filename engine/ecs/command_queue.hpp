#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class World;

// A queue of type-erased commands stored in fixed blocks: recording a command is a bump of a pointer
// plus a move of its arguments, and nothing is ever relocated, so any movable payload is fine.
class CommandQueue {
 public:
  CommandQueue() = default;
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;
  ~CommandQueue() { clear(); }

  template <class F>
  void push(F&& command) {
    using Stored = std::decay_t<F>;
    static_assert(alignof(Stored) <= alignof(std::max_align_t), "over-aligned command");
    void* place = allocate(sizeof(Stored));
    auto* stored = ::new (place) Stored(std::forward<F>(command));
    records_.push_back(Record{stored, [](void* p, World* world) {
                                auto* self = static_cast<Stored*>(p);
                                if (world) (*self)(*world);
                                self->~Stored();
                              }});
  }

  bool empty() const { return records_.empty(); }
  std::size_t size() const { return records_.size(); }

  // Runs every command in the order recorded, then forgets them. Commands may record further commands
  // into this queue; those run in the same call.
  void apply(World& world);
  // Drops the commands without running them.
  void clear();

 private:
  struct Record {
    void* payload;
    void (*run_and_destroy)(void*, World*);
  };
  static constexpr std::size_t block_size = 16 * 1024;

  void* allocate(std::size_t size);

  std::vector<Record> records_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  std::vector<std::unique_ptr<std::byte[]>> big_;
  std::size_t block_ = 0;
  std::size_t used_ = 0;
};

}  // namespace engine
