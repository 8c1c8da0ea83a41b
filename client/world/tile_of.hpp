#pragma once
// World coordinates to tile numbers, held inside 32 bits: a coordinate far off the map gives the nearest
// representable tile and a NaN gives tile 0, so no conversion is ever undefined.

#include <cmath>
#include <cstdint>
#include <limits>

namespace client {

// The whole number already rounded, saturated.
inline int32_t saturate_tile(float whole) {
  if (std::isnan(whole)) return 0;
  if (whole <= static_cast<float>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  // 2^31 itself is the first float past the range.
  if (whole >= static_cast<float>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(whole);
}

// The tile a coordinate lies in.
inline int32_t tile_of(float coordinate) {
  return saturate_tile(std::floor(coordinate));
}

// The nearest whole tile, halves away from zero.
inline int32_t nearest_tile(float coordinate) {
  return saturate_tile(std::round(coordinate));
}

}  // namespace client
