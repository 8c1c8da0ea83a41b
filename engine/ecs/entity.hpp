#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <limits>

namespace engine {

// A slot index plus the generation of that slot: a stale id never names the entity that reused its slot.
struct Entity {
  static constexpr uint32_t no_index = std::numeric_limits<uint32_t>::max();

  uint32_t index = no_index;
  uint32_t generation = 0;

  constexpr bool is_null() const { return index == no_index; }
  constexpr uint64_t bits() const { return (uint64_t{generation} << 32) | index; }
  friend constexpr bool operator==(Entity, Entity) = default;
  friend constexpr auto operator<=>(Entity a, Entity b) { return a.bits() <=> b.bits(); }
};

}  // namespace engine

template <>
struct std::hash<engine::Entity> {
  std::size_t operator()(engine::Entity e) const noexcept { return std::hash<uint64_t>{}(e.bits()); }
};
