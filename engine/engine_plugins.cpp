/*
 * Installs the engine's plugins on an app in one fixed order, handing each its share of the setup.
 * Only the window step varies, chosen by `setup.backend`.
 */
#include "engine/engine_plugins.hpp"

#include <utility>

#include "engine/anim/animation_plugin.hpp"
#include "engine/app/fatal.hpp"
#include "engine/app/log_plugin.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/diag/diagnostics_plugin.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/desktop_window.hpp"
#include "engine/window/headless_window_plugin.hpp"

namespace engine {

void add_engine_plugins(App& app, EngineSetup setup) {
  LogPlugin log;
  log.custom_layer = std::move(setup.log_layer);
  app.add_plugin(std::move(log));
  if (setup.backend == WindowBackend::Sdl) {
    const DesktopWindowOpener open_desktop_window = desktop_window_opener();
    // The opener tests false when the build has no desktop window, so this is checked before it is
    // called.
    if (!open_desktop_window) fatal("this program was built without the desktop window");
    open_desktop_window(app, setup.window);
  } else {
    app.add_plugin(HeadlessWindowPlugin(std::move(setup.window)));
  }
  // The log layer and perhaps the window have been moved out of `setup` by now; only the asset
  // root and font candidates are still read.
  app.add_plugins(InputPlugin{}, TransformPlugin{}, DiagnosticsPlugin{},
                  AssetPlugin(std::move(setup.asset_root)), ScenePlugin{}, AnimationPlugin{}, RenderPlugin{},
                  UiPlugin(std::move(setup.font_candidates)));
}

}  // namespace engine
