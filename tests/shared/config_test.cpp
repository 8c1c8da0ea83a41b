/*
 * Table-driven checks of the pure helpers that turn a copper amount into gold, silver and copper,
 * and that shorten a version string for display.
 */
#include "shared/config.hpp"

#include <array>
#include <limits>

#include <gtest/gtest.h>

#include "shared/version.hpp"

namespace shared {
namespace {

TEST(FormatCoins, ShowsNonZeroPartsAndZeroAsCopper) {
  // Amounts below zero read as no money. In the largest value, 9223372036854775807, the last two
  // digits give 7c, the two before them 58s, and the rest is gold.
  const std::array<std::pair<int64_t, const char*>, 13> cases{{
      {0, "0c"},
      {-250, "0c"},
      {std::numeric_limits<int64_t>::min(), "0c"},
      {7, "7c"},
      {100, "1s"},
      {150, "1s 50c"},
      {10000, "1g"},
      {10005, "1g 5c"},
      {10100, "1g 1s"},
      {12345, "1g 23s 45c"},
      {2500000, "250g"},
      {9999, "99s 99c"},
      {std::numeric_limits<int64_t>::max(), "922337203685477g 58s 7c"},
  }};
  for (const auto& [copper, text] : cases)
    EXPECT_EQ(format_coins(copper), text) << copper;
}

TEST(SplitCoins, GoldSilverCopper) {
  EXPECT_EQ(split_coins(12345), (CoinParts{1, 23, 45}));
  EXPECT_EQ(split_coins(-1), (CoinParts{0, 0, 0}));
  EXPECT_EQ(split_coins(9999), (CoinParts{0, 99, 99}));
  EXPECT_EQ(split_coins(0), (CoinParts{0, 0, 0}));
}

TEST(BuildNum, CutsALeadingZeroZeroOnly) {
  const std::array<std::pair<const char*, const char*>, 8> cases{{
      {"0.0.146", "146"},
      {"0.0.62", "62"},
      {"0.0.", ""},
      {"0.0", "0.0"},
      {"", ""},
      {"0.1.5", "0.1.5"},
      {"1.0.146", "1.0.146"},
      {"0.0.0.7", "0.7"},
  }};
  for (const auto& [version, number] : cases)
    EXPECT_EQ(build_num(version), number) << version;
  // Tied to the current VERSION, so a version bump has to change this number too.
  EXPECT_EQ(build_num(VERSION), "62");

  const std::string_view version = "0.0.146";
  // The offset 4 is the length of the cut "0.0." prefix.
  EXPECT_EQ(build_num(version).data(), version.data() + 4);  // borrows, never copies
}

}  // namespace
}  // namespace shared
