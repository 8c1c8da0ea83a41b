#pragma once
// The HUD's window kinds, and where the player last dragged each of them.

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include <glm/vec2.hpp>

namespace client {

enum class WindowKind : uint8_t {
  Inventory = 0,
  Player = 1,
  Vendor = 2,
  Admin = 3,
  TradeChest = 4,
  Corpse = 5,
  HouseChest = 6,
  Tune = 7,
};

struct WindowKindHash {
  std::size_t operator()(WindowKind kind) const noexcept { return static_cast<std::size_t>(kind); }
};

// The last dragged top-left corner of each window kind (UI pixels), for the whole process; a kind never
// dragged opens where its window places it.
struct WindowPositions {
  std::unordered_map<WindowKind, glm::vec2, WindowKindHash> positions;
};

}  // namespace client
