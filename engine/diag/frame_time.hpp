#pragma once

#include <string_view>

#include "engine/diag/diagnostics_store.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/time/time.hpp"

namespace engine {

inline constexpr std::string_view FPS_DIAGNOSTIC = "fps";
// Milliseconds.
inline constexpr std::string_view FRAME_TIME_DIAGNOSTIC = "frame_time";

// Registers "fps" and "frame_time" (120 frames, smoothing 2/121) unless present.
void add_frame_time_diagnostics(DiagnosticsStore& store);

// Adds one frame's delta (in seconds) to both; a frame without elapsed time measures nothing.
void record_frame_time(DiagnosticsStore& store, double delta_seconds);

// Last schedule: feeds the frame's delta into the store once per frame.
void frame_time_diagnostics_system(Resource<DiagnosticsStore> store, Resource<const Time> time);

}  // namespace engine
