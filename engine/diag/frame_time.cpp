/*
 * Turns a frame's delta into a rate and a duration, recorded under two paths; 0.02 s gives 50 fps
 * and 20 ms.
 */
#include "engine/diag/frame_time.hpp"

#include <chrono>
#include <cmath>
#include <string>

namespace engine {

void add_frame_time_diagnostics(DiagnosticsStore& store) {
  store.add(Diagnostic(std::string(FPS_DIAGNOSTIC)));
  store.add(Diagnostic(std::string(FRAME_TIME_DIAGNOSTIC)));
}

void record_frame_time(DiagnosticsStore& store, double delta_seconds) {
  // The negated comparison refuses NaN along with zero and negative deltas, before the division
  // below.
  if (!(delta_seconds > 0.0) || !std::isfinite(delta_seconds)) return;
  store.record(FPS_DIAGNOSTIC, 1.0 / delta_seconds);
  store.record(FRAME_TIME_DIAGNOSTIC, delta_seconds * 1000.0);
}

void frame_time_diagnostics_system(Resource<DiagnosticsStore> store, Resource<const Time> time) {
  record_frame_time(*store, std::chrono::duration<double>(time->delta).count());
}

}  // namespace engine
