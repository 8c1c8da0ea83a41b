/*
 * Splits an amount of copper into coins and writes the result as short text.
 */
#include "shared/config.hpp"

#include <fmt/format.h>

namespace shared {

CoinParts split_coins(int64_t copper) {
  const int64_t n = copper > 0 ? copper : 0;
  return {n / 10000, (n % 10000) / 100, n % 100};
}

std::string format_coins(int64_t copper) {
  const CoinParts parts = split_coins(copper);
  std::string text;
  const auto add = [&text](int64_t value, char unit) {
    if (!text.empty()) text += ' ';
    fmt::format_to(std::back_inserter(text), "{}{}", value, unit);
  };
  if (parts.gold > 0) add(parts.gold, 'g');
  if (parts.silver > 0) add(parts.silver, 's');
  // Copper is also written when no larger part was, so 0 gives "0c" while 10000 gives just "1g".
  if (parts.copper != 0 || text.empty()) add(parts.copper, 'c');
  return text;
}

}  // namespace shared
