#pragma once
// The random generator of the shared rules (wyrand). The caller owns the 64-bit state and passes it in, so
// client, server and tests reproduce the same draws from the same state; nothing here seeds one.

#include <cstdint>

namespace shared {

namespace detail {

// The 128-bit product of a and b folded to 64 bits (low half XOR high half), from 32-bit halves so that it
// needs no compiler extension.
inline uint64_t fold_multiply(uint64_t a, uint64_t b) {
  const uint64_t a_lo = a & 0xffffffffULL, a_hi = a >> 32;
  const uint64_t b_lo = b & 0xffffffffULL, b_hi = b >> 32;
  const uint64_t lo_lo = a_lo * b_lo;
  const uint64_t hi_lo = a_hi * b_lo;
  const uint64_t lo_hi = a_lo * b_hi;
  const uint64_t hi_hi = a_hi * b_hi;
  const uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xffffffffULL) + (lo_hi & 0xffffffffULL);
  const uint64_t low = (middle << 32) | (lo_lo & 0xffffffffULL);
  const uint64_t high = hi_hi + (hi_lo >> 32) + (lo_hi >> 32) + (middle >> 32);
  return low ^ high;
}

// Products whose low half falls below this are redrawn, which makes every result equally likely.
constexpr uint32_t reject_threshold(uint32_t bound) {
  return static_cast<uint32_t>(0U - bound) % bound;
}

}  // namespace detail

// One 64-bit draw; advances the state by one step.
inline uint64_t wyrand(uint64_t& state) {
  state += 0x2d358dccaa6c78a5ULL;
  return detail::fold_multiply(state, state ^ 0x8bb84b93962eacc9ULL);
}

// The low 32 bits of one 64-bit draw.
inline uint32_t wyrand_u32(uint64_t& state) {
  return static_cast<uint32_t>(wyrand(state));
}

// Uniform in 0 .. bound-1 (bound >= 1) by multiply-and-reject: redraws only while the low half of the product
// falls below (2^32 - bound) mod bound, so a power-of-two bound never redraws. Each draw is one step.
inline uint32_t wyrand_below(uint64_t& state, uint32_t bound) {
  uint64_t product = uint64_t{wyrand_u32(state)} * bound;
  if (static_cast<uint32_t>(product) < bound) {
    const uint32_t threshold = detail::reject_threshold(bound);
    while (static_cast<uint32_t>(product) < threshold)
      product = uint64_t{wyrand_u32(state)} * bound;
  }
  return static_cast<uint32_t>(product >> 32);
}

}  // namespace shared
