#pragma once
// Money: one signed 64-bit count of copper; 100 copper make a silver and 100 silver a gold.

#include <cstdint>
#include <string>

namespace shared {

struct CoinParts {
  int64_t gold = 0;
  int64_t silver = 0;
  int64_t copper = 0;

  bool operator==(const CoinParts&) const = default;
};

// A negative amount splits as nothing.
CoinParts split_coins(int64_t copper);
// "1g 23s 45c": the non-zero parts joined by blanks; "0c" for nothing or a negative amount.
std::string format_coins(int64_t copper);

}  // namespace shared
