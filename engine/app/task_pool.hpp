#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

// A few threads of the engine's own that share the frame's biggest loops over independent pieces
// (trees to propagate, meshes to cull). `run` hands out the pieces and returns once all are done;
// with one thread (or a single piece) everything runs on the caller, in order, with nothing shared.
// Pieces must touch disjoint data: whatever several of them would write (counters, a pool's latest
// change, command lists) each collects for itself, and the caller merges after `run`.
class TaskPool {
 public:
  static constexpr std::size_t DEFAULT_THREADS = 4;

  // `threads` counts the caller: 1 means no worker at all. 0 counts as 1.
  explicit TaskPool(std::size_t threads = 1);
  TaskPool(TaskPool&&) noexcept;
  TaskPool& operator=(TaskPool&&) noexcept;
  ~TaskPool();

  std::size_t threads() const;
  // Calls `work(piece)` once for every piece in [0, pieces), spread over the threads; the caller works
  // too. Not reentrant: a piece must not call `run` again.
  template <class Work>
  void run(std::size_t pieces, Work&& work) const {
    using Callable = std::remove_reference_t<Work>;
    run_job({const_cast<void*>(static_cast<const void*>(&work)),
             [](void* context, std::size_t piece) { (*static_cast<Callable*>(context))(piece); }},
            pieces);
  }

  // The default for a program: up to DEFAULT_THREADS, never more than the machine has.
  static std::size_t default_threads();

 private:
  // The work of one `run`, by reference: nothing is copied or allocated per call.
  struct Job {
    void* context = nullptr;
    void (*call)(void*, std::size_t) = nullptr;
    void operator()(std::size_t piece) const { call(context, piece); }
  };
  void run_job(Job job, std::size_t pieces) const;

  struct Shared;
  std::unique_ptr<Shared> shared_;
};

// How many pieces to cut a loop over `items` into for `pool`: one without a pool, with a single thread or
// for a loop too small to share, else up to a few per thread, so that a thread that finishes early takes
// another.
std::size_t pieces_for(const TaskPool* pool, std::size_t items);

// Calls `work(piece)` for every piece in [0, pieces): on `pool`, or in order on the caller without one.
template <class Work>
void run_pieces(const TaskPool* pool, std::size_t pieces, Work&& work) {
  if (pool) {
    pool->run(pieces, work);
    return;
  }
  for (std::size_t piece = 0; piece < pieces; ++piece)
    work(piece);
}

}  // namespace engine
