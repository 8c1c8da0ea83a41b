// Encoding and decoding a world snapshot of about 1 MiB: 2,000 characters with full equipment and looks, 300
// mobs and 100 chat lines. Reports bytes per second and, for encoding, the allocations per frame.
//
// This program's global operator new counts calls, so that the benchmark can show that `encode` allocates the
// frame exactly once.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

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

// What a warrior, a rogue and a priest wear, by slot key: catalogue names of the item level 4 gear.
EquipmentMap outfit(int class_index) {
  const char* const armour[] = {"Plate", "Leather", "Cloth"};
  const std::string kind = armour[class_index];
  return {{"MainHand", class_index == 0   ? "Sword_04"
                       : class_index == 1 ? "Dagger_04"
                                          : "Staff_04"},
          {"OffHand", "Shield_04"},
          {"Head", kind + "_Head_04"},
          {"Chest", kind + "_Chest_04"},
          {"Legs", kind + "_Legs_04"},
          {"Hands", kind + "_Hands_04"},
          {"Feet", kind + "_Feet_04"},
          {"Wrists", kind + "_Wrists_04"},
          {"Back", "Cloak_04"}};
}

ServerMessage big_world_state() {
  WorldSnapshot snapshot;
  for (int i = 0; i < 2'000; ++i) {
    CharacterSnapshot character;
    character.account = "player_account_" + std::to_string(i);
    character.name = "Adventurer " + std::to_string(i);
    character.key = character.account + ":adventurer " + std::to_string(i);
    const char* const classes[] = {"Warrior", "Rogue", "Priest"};
    character.class_name = classes[i % 3];
    character.level = static_cast<uint32_t>(1 + i % 40);
    character.xp = i * 37;
    character.position = {100.0f + static_cast<float>(i % 200), 300.0f + static_cast<float>(i / 200)};
    character.direction = {0.6f, 0.8f};
    character.facing = 1.25f;
    character.health = 80 + i % 50;
    character.max_health = 130;
    if (i % 4 == 0) character.food_buff_end = 1'700'000'000.5 + i;
    character.near_campfire = i % 7 == 0;
    character.equipment = outfit(i % 3);
    character.look = CharLook{i % 2 ? "m" : "f",       "hair_02",           "brows_01",
                              i % 2 ? "beard_03" : "", {0.9f, 0.75f, 0.6f}, {0.2f, 0.15f, 0.1f}};
    snapshot.characters.emplace(character.key, std::move(character));
  }
  for (uint32_t id = 0; id < 300; ++id) {
    snapshot.mobs.emplace(id, MobSnapshot{id,
                                          "Skeleton Warrior",
                                          static_cast<MobKind>(id % 12),
                                          {140.5f + static_cast<float>(id % 30), 470.5f},
                                          0.5f,
                                          40,
                                          40,
                                          static_cast<int32_t>(id % 20)});
  }
  for (int i = 0; i < 100; ++i) {
    snapshot.chat_log.push_back(ChatEntry{"Hero" + std::to_string(i),
                                          "a line of chat about the island, number " + std::to_string(i),
                                          1'700'000'000 + i});
  }
  snapshot.full = true;
  snapshot.move_run_speed = 6.0f;
  snapshot.move_walk_speed = 3.0f;
  return server_message::WorldState{std::move(snapshot)};
}

const ServerMessage& world_state() {
  static const ServerMessage message = big_world_state();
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
  // Every node of the snapshot's maps and every text longer than the in-place capacity of a string.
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
