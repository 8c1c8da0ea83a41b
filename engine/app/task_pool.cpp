#include "engine/app/task_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

struct TaskPool::Shared {
  std::mutex mutex;
  std::condition_variable wake;  // a new batch, or the end
  std::condition_variable done;  // the last piece of a batch finished
  Job work;
  std::size_t pieces = 0;
  std::atomic<std::size_t> next{0};
  std::size_t finished = 0;  // pieces of the batch done, under `mutex`
  std::size_t busy = 0;      // workers between taking a batch and reporting back, under `mutex`
  uint64_t batch = 0;
  bool stopping = false;
  std::vector<std::thread> workers;

  // Takes pieces until none are left; returns how many this thread did.
  std::size_t drain(Job job, std::size_t count) {
    std::size_t did = 0;
    for (std::size_t piece = next.fetch_add(1); piece < count; piece = next.fetch_add(1)) {
      job(piece);
      ++did;
    }
    return did;
  }

  bool complete() const { return finished == pieces && busy == 0; }

  void finish(std::size_t did, bool worker) {
    std::lock_guard lock(mutex);
    finished += did;
    if (worker) --busy;
    if (complete()) done.notify_one();
  }

  void serve() {
    uint64_t seen = 0;
    for (;;) {
      Job job;
      std::size_t count = 0;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || batch != seen; });
        if (stopping) return;
        seen = batch;
        job = work;
        count = pieces;
        ++busy;
      }
      finish(drain(job, count), true);
    }
  }
};

TaskPool::TaskPool(std::size_t threads) : shared_(std::make_unique<Shared>()) {
  for (std::size_t i = 1; i < threads; ++i)
    shared_->workers.emplace_back([shared = shared_.get()] { shared->serve(); });
}

TaskPool::TaskPool(TaskPool&&) noexcept = default;
TaskPool& TaskPool::operator=(TaskPool&& other) noexcept {
  if (this == &other) return *this;
  TaskPool gone(std::move(*this));
  shared_ = std::move(other.shared_);
  return *this;
}

TaskPool::~TaskPool() {
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
  }
  shared_->wake.notify_all();
  for (std::thread& worker : shared_->workers)
    worker.join();
}

std::size_t TaskPool::threads() const {
  return shared_ ? shared_->workers.size() + 1 : 1;
}

void TaskPool::run_job(Job work, std::size_t pieces) const {
  if (pieces == 0) return;
  if (!shared_ || shared_->workers.empty() || pieces == 1) {
    for (std::size_t piece = 0; piece < pieces; ++piece)
      work(piece);
    return;
  }
  Shared& shared = *shared_;
  {
    // A worker that woke too late for the last batch may still be looking at it.
    std::unique_lock lock(shared.mutex);
    shared.done.wait(lock, [&] { return shared.busy == 0; });
    shared.work = work;
    shared.pieces = pieces;
    shared.finished = 0;
    shared.next.store(0);
    ++shared.batch;
  }
  shared.wake.notify_all();
  shared.finish(shared.drain(work, pieces), false);
  std::unique_lock lock(shared.mutex);
  shared.done.wait(lock, [&] { return shared.complete(); });
}

std::size_t pieces_for(const TaskPool* pool) {
  constexpr std::size_t PIECES_PER_THREAD = 4;
  const std::size_t threads = pool ? pool->threads() : 1;
  return threads == 1 ? 1 : threads * PIECES_PER_THREAD;
}

std::size_t TaskPool::default_threads() {
  const std::size_t machine = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(machine, 1, DEFAULT_THREADS);
}

}  // namespace engine
