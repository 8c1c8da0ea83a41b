// The engine's threads: every piece of a run is done exactly once, however many threads share it and
// however quickly runs follow one another, and one thread does them in order on the caller.

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

#include "engine/app/task_pool.hpp"

namespace engine {
namespace {

TEST(TaskPool, EveryPieceRunsOnceWhateverTheThreads) {
  struct Case {
    std::size_t threads;
    std::size_t pieces;
  };
  for (const Case c :
       {Case{1, 0}, Case{1, 5}, Case{0, 3}, Case{4, 0}, Case{4, 1}, Case{4, 3}, Case{4, 64}, Case{8, 1000}}) {
    const TaskPool pool(c.threads);
    EXPECT_EQ(pool.threads(), c.threads == 0 ? 1 : c.threads);
    std::vector<std::atomic<int>> runs(c.pieces);
    // Back-to-back runs catch a worker that still looks at the previous one.
    constexpr int BATCHES = 200;
    for (int batch = 0; batch < BATCHES; ++batch)
      pool.run(c.pieces, [&](std::size_t piece) { runs[piece].fetch_add(1); });
    for (std::size_t piece = 0; piece < c.pieces; ++piece)
      EXPECT_EQ(runs[piece].load(), BATCHES)
          << c.threads << " threads, piece " << piece << " of " << c.pieces;
  }
}

TEST(TaskPool, OneThreadRunsThePiecesInOrderOnTheCaller) {
  const TaskPool pool(1);
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::size_t> order;
  pool.run(4, [&](std::size_t piece) {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    order.push_back(piece);
  });
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
}

// A resource is moved into the world: its threads go with it.
TEST(TaskPool, AMovedPoolKeepsItsThreads) {
  TaskPool pool(3);
  const TaskPool moved = std::move(pool);
  EXPECT_EQ(moved.threads(), 3u);
  std::atomic<int> sum{0};
  moved.run(10, [&](std::size_t piece) { sum += static_cast<int>(piece); });
  EXPECT_EQ(sum.load(), 45);
}

}  // namespace
}  // namespace engine
