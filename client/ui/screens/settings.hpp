#pragma once
// The settings screen: fullscreen, vsync and the frame limit, each change saved to the options file and
// applied to the window at once; "Back" returns to whichever state opened it.

#include <cstdint>

#include "client/app/options.hpp"
#include "engine/app/app_fwd.hpp"
#include "engine/window/window.hpp"

namespace client {

inline constexpr uint32_t FRAME_LIMIT_STEP = 10;
inline constexpr uint32_t FRAME_LIMIT_MIN = 30;
inline constexpr uint32_t FRAME_LIMIT_MAX = 360;

struct SettingsValuesText {};
enum class SettingsAction : uint8_t { ToggleFullscreen, ToggleVsync, FrameLimitDown, FrameLimitUp, Back };

uint32_t frame_limit_down(uint32_t limit);
uint32_t frame_limit_up(uint32_t limit);
// Window mode and presentation mode as the options say, by the same rule as at start-up.
void apply_window_options(const Options& options, engine::Window& window);

void add_settings_screen(engine::App& app);

}  // namespace client
