#pragma once
// The order of the frame's pointer and keyboard handling in the game, as sets that the systems of the HUD and
// the world join: hover over the HUD is known before the world is picked, the HUD's input sees the pick of
// the same frame, and house placement comes last.

namespace client {

struct HudHoverSet {};
struct PickSet {};
struct HudInputSet {};
struct PlacementSet {};

}  // namespace client
