#pragma once
// The colours every HUD button, frame and panel shares (sRGB with alpha).

#include <glm/vec4.hpp>

namespace client {

inline constexpr glm::vec4 HUD_BUTTON_BACKGROUND{0.25f, 0.28f, 0.30f, 1.0f};
inline constexpr glm::vec4 HUD_FRAME_BORDER{0.35f, 0.38f, 0.42f, 1.0f};
inline constexpr glm::vec4 HUD_PANEL_BACKGROUND{0.12f, 0.12f, 0.16f, 0.92f};
inline constexpr glm::vec4 HUD_TEXT{0.95f, 0.95f, 0.95f, 1.0f};

}  // namespace client
