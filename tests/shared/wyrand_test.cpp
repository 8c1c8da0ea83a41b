#include "shared/wyrand.hpp"

#include <array>

#include <gtest/gtest.h>

namespace shared {
namespace {

TEST(Wyrand, FirstDrawAddsTheIncrementAndFoldsTheProduct) {
  uint64_t state = 0;
  const uint64_t first = wyrand(state);
  EXPECT_EQ(state, 0x2d358dccaa6c78a5ULL);
  // The 128-bit product of the state and (state ^ 0x8bb84b93962eacc9), its halves XORed, worked out by hand.
  const uint64_t a = 0x2d358dccaa6c78a5ULL;
  const uint64_t b = a ^ 0x8bb84b93962eacc9ULL;
  uint64_t high = 0;
  uint64_t low = 0;
  for (int bit = 63; bit >= 0; --bit) {  // shift-and-add, independent of the code under test
    high = (high << 1) | (low >> 63);
    low <<= 1;
    if ((b >> bit) & 1) {
      const uint64_t sum = low + a;
      high += (sum < low) ? 1 : 0;
      low = sum;
    }
  }
  EXPECT_EQ(first, low ^ high);
}

TEST(Wyrand, SameStateGivesSameDraws) {
  uint64_t left = 12345;
  uint64_t right = 12345;
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(wyrand_below(left, 10), wyrand_below(right, 10));
  EXPECT_EQ(left, right);
}

TEST(WyrandBelow, StaysInRangeAndPowersOfTwoNeverRedraw) {
  for (const uint32_t bound : {1u, 2u, 4u, 8u, 16u, 1024u, 1u << 31}) {
    uint64_t state = 99;
    for (int i = 0; i < 200; ++i) {
      const uint64_t before = state;
      EXPECT_LT(wyrand_below(state, bound), bound);
      EXPECT_EQ(state, before + 0x2d358dccaa6c78a5ULL) << bound;  // exactly one step
    }
  }
  for (const uint32_t bound : {3u, 5u, 10u, 24u, 0xffffffffu}) {
    uint64_t state = 7;
    for (int i = 0; i < 200; ++i)
      EXPECT_LT(wyrand_below(state, bound), bound);
  }
}

TEST(WyrandBelow, RedrawThresholdByDie) {
  // Goblin die 5 redraws only a product whose low half is 0; Troll die 10 below 6; dice 4, 8, 16 never.
  const std::array<std::pair<uint32_t, uint32_t>, 8> cases{
      {{5, 1}, {10, 6}, {4, 0}, {8, 0}, {16, 0}, {24, 16}, {1, 0}, {0xffffffffu, 1}}};
  for (const auto& [bound, threshold] : cases)
    EXPECT_EQ(detail::reject_threshold(bound), threshold) << bound;
}

}  // namespace
}  // namespace shared
