/*
 * Both plugins insert the store only if absent, so they can be built in either order and share one
 * store.
 */
#include "engine/diag/diagnostics_plugin.hpp"

#include "engine/diag/diagnostics_store.hpp"
#include "engine/diag/frame_time.hpp"

namespace engine {

void DiagnosticsPlugin::build(App& app) {
  app.insert_resource_if_absent(DiagnosticsStore{});
}

void FrameTimeDiagnosticsPlugin::build(App& app) {
  app.insert_resource_if_absent(DiagnosticsStore{});
  // The insert above ensures there is a store to dereference.
  add_frame_time_diagnostics(*app.world().resource_mut<DiagnosticsStore>());
  app.add_systems(Last, system<frame_time_diagnostics_system>());
}

}  // namespace engine
