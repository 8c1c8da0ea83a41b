#include "engine/app/task_pool.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {

// A frame runs its loops a few hundred microseconds apart: a thread that has just finished one waits
// this long for the next by looking, not sleeping, as waking a sleeping thread costs tens of
// microseconds on the caller and more before it runs.
constexpr auto WORKER_SPIN = std::chrono::microseconds(250);
// The caller waits for the last pieces of its own run; they are short, so it looks longer before sleeping.
constexpr auto CALLER_SPIN = std::chrono::milliseconds(2);

void relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// Looks until `ready()` or `budget` has passed; true when ready.
template <class Ready>
bool spin_until(Ready&& ready, std::chrono::steady_clock::duration budget) {
  constexpr int LOOKS_PER_CLOCK_READ = 32;
  const auto until = std::chrono::steady_clock::now() + budget;
  for (;;) {
    for (int look = 0; look < LOOKS_PER_CLOCK_READ; ++look) {
      if (ready()) return true;
      relax();
    }
    if (std::chrono::steady_clock::now() >= until) return ready();
  }
}

}  // namespace

struct TaskPool::Shared {
  std::mutex mutex;
  std::condition_variable wake;  // a new batch, or the end
  std::condition_variable done;  // the last piece of a batch finished
  Job work;
  std::size_t pieces = 0;
  std::atomic<std::size_t> next{0};
  std::size_t finished = 0;  // pieces of the batch done, under `mutex`
  std::size_t busy = 0;      // workers between taking a batch and reporting back, under `mutex`
  // Written under `mutex`; atomic so that a waiting thread can look at them without it.
  std::atomic<uint64_t> batch{0};
  std::atomic<uint64_t> completed{0};  // the last batch whose pieces are all done and no worker is busy
  std::atomic<bool> stopping{false};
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
    if (complete()) {
      completed.store(batch.load(std::memory_order_relaxed), std::memory_order_release);
      done.notify_one();  // costs nothing when the caller is still looking rather than sleeping
    }
  }

  void serve() {
    uint64_t seen = 0;
    for (;;) {
      const auto news = [&] {
        return stopping.load(std::memory_order_acquire) || batch.load(std::memory_order_acquire) != seen;
      };
      spin_until(news, WORKER_SPIN);
      Job job;
      std::size_t count = 0;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, news);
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
  uint64_t batch = 0;
  {
    // A worker that woke too late for the last batch may still be looking at it.
    std::unique_lock lock(shared.mutex);
    shared.done.wait(lock, [&] { return shared.busy == 0; });
    shared.work = work;
    shared.pieces = pieces;
    shared.finished = 0;
    shared.next.store(0);
    batch = shared.batch.load(std::memory_order_relaxed) + 1;
    shared.batch.store(batch, std::memory_order_release);
  }
  shared.wake.notify_all();  // costs nothing when every worker is still looking
  shared.finish(shared.drain(work, pieces), false);
  const auto complete = [&] { return shared.completed.load(std::memory_order_acquire) == batch; };
  if (spin_until(complete, CALLER_SPIN)) return;
  std::unique_lock lock(shared.mutex);
  shared.done.wait(lock, complete);
}

std::size_t pieces_for(const TaskPool* pool, std::size_t items) {
  constexpr std::size_t PIECES_PER_THREAD = 4;
  // Below this a piece costs the threads more to hand out than its items take to work out.
  constexpr std::size_t MIN_ITEMS_PER_PIECE = 32;
  const std::size_t threads = pool ? pool->threads() : 1;
  if (threads == 1) return 1;
  return std::clamp<std::size_t>(items / MIN_ITEMS_PER_PIECE, 1, threads * PIECES_PER_THREAD);
}

std::size_t TaskPool::default_threads() {
  const std::size_t machine = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(machine, 1, DEFAULT_THREADS);
}

}  // namespace engine
