// Hostile input: truncated and bit-flipped frames never crash the decoder, and a huge list or map count
// backed by a few bytes fails without the decoder reserving memory for it.
//
// This file replaces the global operator new and delete of the test program with counting forwarders to
// malloc and free; they only count while a test arms them, so other tests see plain allocation.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "shared/proto.hpp"
#include "tests/shared/wire_samples.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<size_t> largest_request{0};

void note_request(size_t size) {
  if (!counting.load(std::memory_order_relaxed)) return;
  size_t seen = largest_request.load(std::memory_order_relaxed);
  while (size > seen && !largest_request.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}

}  // namespace

// The compiler cannot see that these forwarders pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
  note_request(size);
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
  note_request(size);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

namespace shared {
namespace {

using testing::hex;

// The largest single allocation made while `run` decodes.
template <class Run>
size_t largest_allocation_during(Run&& run) {
  largest_request = 0;
  counting = true;
  run();
  counting = false;
  return largest_request;
}

TEST(HostileInput, HugeCountsWithFewBytesFailWithoutReservingForThem) {
  const std::string huge = "FD FF FF FF FF FF FF FF FF";
  const std::vector<std::string> payloads{
      "02 " + huge,                         // LoginOk: characters
      "0B 00 00 " + huge,                   // CharacterList: unlocked classes
      "0B " + huge + " 01 41 01 57 01 00",  // CharacterList: characters, one present
      "12 " + huge,                         // WorldState: characters map
      "12 00 00 00 " + huge,                // WorldState: chat log
      "12 00 00 00 00 00 " + huge,          // WorldState: houses
      "1E 00 " + huge,                      // CorpseLoot: items
      "17 " + huge,                         // PlayerData: inventory slots
      "17 00 00 " + huge,                   // PlayerData: equipment map
      "17 00 00 00 00 00 00 00 " + huge,    // PlayerData: dice
      "1D 00 01 00 00 01 " + huge,          // VendorStock: cost items of one entry
  };
  for (const std::string& payload : payloads) {
    SCOPED_TRACE(payload);
    const std::vector<uint8_t> bytes = hex(payload);
    bool failed_at_end = false;
    const size_t largest = largest_allocation_during([&] {
      const DecodeResult<ServerMessage> result = decode_message<ServerMessage>(bytes);
      failed_at_end = !result.ok() && result.error().kind == DecodeErrorKind::UnexpectedEnd;
    });
    EXPECT_TRUE(failed_at_end);
    EXPECT_LE(largest, 1'048'576u);
  }
}

TEST(HostileInput, TruncatedAndBitFlippedFramesNeverCrash) {
  std::vector<std::vector<uint8_t>> frames;
  for (size_t index = 0; index < std::variant_size_v<ServerMessage>; ++index) {
    for (uint32_t variation = 0; variation < 3; ++variation) {
      frames.push_back(encode(testing::sample_variant<ServerMessage>(index, variation)));
    }
  }
  std::mt19937_64 random(20'240'601);
  size_t truncated = 0, flipped = 0, decoded_after_flip = 0;
  for (int round = 0; round < 20'000; ++round) {
    std::vector<uint8_t> frame = frames[random() % frames.size()];
    const size_t payload_size = frame.size() - FRAME_HEADER_BYTES;
    if (round % 2 == 0 && payload_size > 0) {
      // A strict prefix of a message, framed as a complete frame, always ends too early.
      const size_t cut = random() % payload_size;
      frame.resize(FRAME_HEADER_BYTES + cut);
      frame[0] = static_cast<uint8_t>(cut >> 24);
      frame[1] = static_cast<uint8_t>(cut >> 16);
      frame[2] = static_cast<uint8_t>(cut >> 8);
      frame[3] = static_cast<uint8_t>(cut);
      const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(frame);
      ASSERT_FALSE(batch.ok());
      EXPECT_NE(batch.error().message.find("unexpected end"), std::string::npos) << batch.error().message;
      ++truncated;
    } else {
      const int flips = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < flips; ++i) {
        // Mostly the payload, sometimes the header.
        const size_t at = random() % 8 == 0
                              ? random() % frame.size()
                              : FRAME_HEADER_BYTES + random() % std::max<size_t>(payload_size, 1);
        if (at < frame.size()) frame[at] ^= static_cast<uint8_t>(1u << (random() % 8));
      }
      const FrameBatch<ServerMessage> batch = decode_frames<ServerMessage>(frame);
      if (batch.ok()) decoded_after_flip += batch.value().size();
      ++flipped;
    }
  }
  EXPECT_GT(truncated, 0u);
  EXPECT_GT(flipped, 0u);
  EXPECT_GT(decoded_after_flip, 0u);  // some flips land in values that stay valid
}

TEST(HostileInput, RandomBytesNeverCrashEitherDecoder) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 20'000; ++round) {
    std::vector<uint8_t> payload(random() % 64);
    for (uint8_t& byte : payload)
      byte = static_cast<uint8_t>(random());
    payload.insert(payload.begin(), static_cast<uint8_t>(random() % 45));  // mostly valid tags
    (void)decode_message<ServerMessage>(payload);
    (void)decode_message<ClientMessage>(payload);
  }
}

}  // namespace
}  // namespace shared
