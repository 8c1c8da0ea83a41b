#include "engine/engine_plugins.hpp"

#include <utility>

#include "engine/anim/animation_plugin.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/diag/diagnostics_plugin.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/log/log_plugin.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"
#include "engine/window/headless_window_plugin.hpp"
#include "engine/window/sdl_window_plugin.hpp"

namespace engine {

void add_engine_plugins(App& app, EngineSetup setup) {
  LogPlugin log;
  log.custom_layer = std::move(setup.log_layer);
  app.add_plugin(std::move(log));
  if (setup.backend == WindowBackend::Sdl) {
    app.add_plugin(SdlWindowPlugin(std::move(setup.window)));
  } else {
    app.add_plugin(HeadlessWindowPlugin(std::move(setup.window)));
  }
  app.add_plugins(InputPlugin{}, TransformPlugin{}, DiagnosticsPlugin{},
                  AssetPlugin(std::move(setup.asset_root)), ScenePlugin{}, AnimationPlugin{}, RenderPlugin{},
                  UiPlugin(std::move(setup.font_candidates)));
}

}  // namespace engine
