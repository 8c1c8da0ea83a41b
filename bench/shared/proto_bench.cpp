// Encoding and decoding the world snapshot of a busy island, close to the 1 MiB frame cap. Reports bytes per
// second and the allocations per encoded or decoded frame.
//
// This program's global operator new counts calls, so that the benchmark can show that `encode` allocates the
// frame exactly once and how few allocations decoding a whole snapshot takes.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/common/counting_new.hpp"
#include "bench/shared/world_frame.hpp"
#include "shared/proto.hpp"

namespace {

using namespace shared;

const ServerMessage& world_state() {
  static const ServerMessage message{server_message::WorldState{bench_frames::busy_island()}};
  return message;
}

void encode_world_state(benchmark::State& state) {
  const ServerMessage& message = world_state();
  size_t frame_size = 0;
  uint64_t allocated = 0;
  for (auto _ : state) {
    const uint64_t before = bench_alloc::heap_allocations();
    std::vector<uint8_t> frame = encode(message);
    allocated += bench_alloc::heap_allocations() - before;
    frame_size = frame.size();
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame_size));
  state.counters["frame_bytes"] = static_cast<double>(frame_size);
  state.counters["allocations_per_encode"] =
      static_cast<double>(allocated) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(encode_world_state)->Unit(benchmark::kMicrosecond);

// Decoding one payload, including freeing the decoded snapshot, as the client does each time a newer one
// replaces it.
void decode_world_state(benchmark::State& state) {
  const std::vector<uint8_t> frame = encode(world_state());
  const std::span<const uint8_t> payload(frame.data() + FRAME_HEADER_BYTES,
                                         frame.size() - FRAME_HEADER_BYTES);
  uint64_t allocated = 0;
  for (auto _ : state) {
    const uint64_t before = bench_alloc::heap_allocations();
    DecodeResult<ServerMessage> decoded = decode_message<ServerMessage>(payload);
    allocated += bench_alloc::heap_allocations() - before;
    if (!decoded.ok()) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(decoded);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
  state.counters["allocations_per_decode"] =
      static_cast<double>(allocated) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(decode_world_state)->Unit(benchmark::kMicrosecond);

// The same without freeing the decoded snapshot, to tell reading apart from the allocator's share of the
// cost.
void decode_world_state_keep(benchmark::State& state) {
  const std::vector<uint8_t> frame = encode(world_state());
  const std::span<const uint8_t> payload(frame.data() + FRAME_HEADER_BYTES,
                                         frame.size() - FRAME_HEADER_BYTES);
  std::vector<DecodeResult<ServerMessage>> kept;
  for (auto _ : state) {
    kept.push_back(decode_message<ServerMessage>(payload));
    if (kept.size() == 16) {
      state.PauseTiming();
      kept.clear();
      state.ResumeTiming();
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(decode_world_state_keep)->Unit(benchmark::kMicrosecond);

// The whole receive path: cutting the frame off the buffer and decoding it.
void decode_frames_world_state(benchmark::State& state) {
  const std::vector<uint8_t> frame = encode(world_state());
  std::vector<uint8_t> buffer;
  buffer.reserve(frame.size());
  for (auto _ : state) {
    state.PauseTiming();
    buffer.assign(frame.begin(), frame.end());
    state.ResumeTiming();
    FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(buffer);
    if (!batch.ok() || batch.value().size() != 1) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(batch);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(decode_frames_world_state)->Unit(benchmark::kMicrosecond);

}  // namespace
