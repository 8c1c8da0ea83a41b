// Encoding and decoding the world snapshot of a busy island, close to the 1 MiB frame cap. Reports bytes per
// second and the allocations per encoded or decoded frame.
//
// This program's global operator new counts calls, so that the benchmark can show that `encode` allocates the
// frame exactly once and how few allocations decoding a whole snapshot takes.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/shared/world_frame.hpp"
#include "shared/proto.hpp"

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
// The standard library allocates some temporary buffers through the nothrow form; it must pair with the
// replaced delete too.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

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
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    std::vector<uint8_t> frame = encode(message);
    allocated += allocations.load(std::memory_order_relaxed) - before;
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
    const uint64_t before = allocations.load(std::memory_order_relaxed);
    DecodeResult<ServerMessage> decoded = decode_message<ServerMessage>(payload);
    allocated += allocations.load(std::memory_order_relaxed) - before;
    if (!decoded.value) state.SkipWithError("decoding failed");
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
    if (batch.messages.size() != 1) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(batch);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.size()));
}
BENCHMARK(decode_frames_world_state)->Unit(benchmark::kMicrosecond);

}  // namespace
