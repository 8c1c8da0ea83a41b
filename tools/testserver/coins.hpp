#pragma once
// Copper sums that stop at the 64-bit limits instead of wrapping around: a purse or chest at the limit stays
// there however much more is added.

#include <cstdint>
#include <limits>

namespace testserver {

inline int64_t add_coins(int64_t held, int64_t amount) {
  int64_t sum = 0;
  if (__builtin_add_overflow(held, amount, &sum)) {
    return amount > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

}  // namespace testserver
