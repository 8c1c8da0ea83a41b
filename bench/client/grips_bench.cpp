// The grip lookups that gear attachment makes for every held and worn model in every frame, with the heap
// allocations per call.

#include <benchmark/benchmark.h>

#include "bench/common/counting_new.hpp"
#include "client/world/grips.hpp"

namespace {

template <class Call>
void count_allocations(benchmark::State& state, Call call) {
  const uint64_t before = bench_alloc::heap_allocations();
  for (auto _ : state)
    benchmark::DoNotOptimize(call());
  const uint64_t made = bench_alloc::heap_allocations() - before;
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

// The longest path: a catalogue item on a rig with its own bone names, where all five keys miss.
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
