// The grip lookups that gear attachment makes for every held and worn model in every frame, with the heap
// allocations per call. This program's global operator new counts calls.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "client/world/grips.hpp"

namespace {

std::atomic<uint64_t> allocations{0};

}  // namespace

// The compiler cannot see that these forwarders pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, size_t) noexcept {
  std::free(memory);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

namespace {

template <class Call>
void count_allocations(benchmark::State& state, Call call) {
  const uint64_t before = allocations.load(std::memory_order_relaxed);
  for (auto _ : state)
    benchmark::DoNotOptimize(call());
  const uint64_t made = allocations.load(std::memory_order_relaxed) - before;
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

// The longest path: a catalogue item on a rig with its own bone names, found only by its hand kind.
void BM_HeldGripOnByKind(benchmark::State& state) {
  const client::HeldGrips grips;
  const client::Grip fallback;
  count_allocations(state, [&] {
    return client::held_grip_on(grips, "Staff_20", "hand_l", "mixamorig:LeftHand_end", fallback);
  });
}
BENCHMARK(BM_HeldGripOnByKind);

void BM_HeldGripOnFirstKey(benchmark::State& state) {
  const client::HeldGrips grips;
  const client::Grip fallback;
  count_allocations(state,
                    [&] { return client::held_grip_on(grips, "Sword_04", "hand_r", "hand_r", fallback); });
}
BENCHMARK(BM_HeldGripOnFirstKey);

// A bare tuned entry carried over to the mirrored mount: every key is tried.
void BM_WornGripOnMirrored(benchmark::State& state) {
  client::WornGrips grips;
  grips.grips.emplace("Plate_Hands_Long_01", client::Grip{});
  grips.grips.emplace("Plate_Chest_Long_01", client::Grip{});
  count_allocations(state, [&] {
    return client::worn_grip_on(grips, "Plate_Hands_Long_01", client::MOUNTS[13], "mixamorig:RightHand");
  });
}
BENCHMARK(BM_WornGripOnMirrored);

}  // namespace
