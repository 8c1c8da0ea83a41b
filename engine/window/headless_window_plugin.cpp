/*
 * Registers the input messages, then the window record, an empty input script and the shared
 * clipboard, and runs the script player in the `First` schedule, so that an app works without a
 * platform window.
 */
#include "engine/window/headless_window_plugin.hpp"

#include "engine/input/input_plugin.hpp"
#include "engine/window/gl_surface.hpp"
#include "engine/window/headless.hpp"
#include "engine/window/input_script.hpp"
#include "engine/window/system_clipboard.hpp"

namespace engine {

void HeadlessWindowPlugin::build(App& app) {
  add_input_messages(app);
  app.insert_resource(primary_window)
      .insert_resource(InputScript{})
      .insert_resource(SystemClipboard{clipboard})
      .declare_set<WindowPresent>()  // nothing to present, but systems order themselves before it
      .add_systems(First, system<headless_window_system>());
}

}  // namespace engine
