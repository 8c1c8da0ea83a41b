#pragma once
// How much larger the HUD draws than the menus.

namespace client {

// The UI scale while the game runs (1.0 in every other state); viewport and cursor positions are divided by
// it to land in HUD pixels.
inline constexpr float HUD_SCALE = 1.3f;

}  // namespace client
