/*
 * Assembles the client from its parts. build_app adds the engine plugins first, then the starting
 * state and its log, the shared resources, the game's own plugins, and last the network and
 * frame-limiter systems. The window description and the banner text are computed by separate
 * functions that change nothing in the app.
 */
#include "client/assembly.hpp"

#include <fmt/format.h>

#include <memory>
#include <utility>

#include "client/app_state.hpp"
#include "client/build_tag.hpp"
#include "client/dev.hpp"
#include "client/dev_timing.hpp"
#include "client/dispatch.hpp"
#include "client/effects.hpp"
#include "client/frame_limiter.hpp"
#include "client/log_file_layer.hpp"
#include "client/net.hpp"
#include "client/state.hpp"
#include "client/state_log.hpp"
#include "client/ui/hud/hud_plugin.hpp"
#include "client/ui/screens/screens_plugin.hpp"
#include "client/ui/text_focus.hpp"
#include "client/window_backend.hpp"
#include "client/world/world_plugin.hpp"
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
#include "engine/window/headless_window_plugin.hpp"

namespace client {

namespace {

void add_engine_plugins(engine::App& app, const AppConfig& config) {
  engine::LogPlugin log;
  if (config.log_file_open) {
    // The crash log hands its file out once, so the layer is made when this callback runs; a
    // second call would yield a null layer.
    log.custom_layer = [] {
      return std::shared_ptr<engine::log::Layer>(crashlog::log_layer(timing_layer()));
    };
  }
  app.add_plugin(std::move(log));

  // Both backends get this same description, so options and title are applied in one place.
  const engine::Window window = primary_window(config.options, config.build_tag);
  if (config.backend == WindowBackend::Sdl) {
    const DesktopWindowOpener open_desktop_window = desktop_window_opener();
    // An empty opener ends the program here; there is no fallback to the headless window.
    if (!open_desktop_window) engine::fatal("this program was built without the desktop window");
    open_desktop_window(app, window);
  } else {
    app.add_plugin(engine::HeadlessWindowPlugin(window));
  }
  app.add_plugins(engine::InputPlugin{}, engine::TransformPlugin{}, engine::DiagnosticsPlugin{},
                  engine::AssetPlugin(config.asset_dir), engine::ScenePlugin{}, engine::AnimationPlugin{},
                  engine::RenderPlugin{}, engine::UiPlugin{});
}

}  // namespace

engine::Window primary_window(const Options& options, std::string_view build_tag) {
  engine::Window window;
  window.title = fmt::format("TovraneGame ({})", build_tag);
  window.resolution.physical_width = 1920;
  window.resolution.physical_height = 1080;
  window.resolution.scale_factor = 1.0f;
  // Cleared so that no override replaces the factor of 1 set just above.
  window.resolution.scale_factor_override.reset();
  window.mode = options.fullscreen ? engine::WindowMode::BorderlessFullscreen : engine::WindowMode::Windowed;
  // With vsync off, the pace of frames is left to the frame_limiter system that build_app adds.
  window.present_mode = options.vsync ? engine::PresentMode::AutoVsync : engine::PresentMode::AutoNoVsync;
  return window;
}

std::string banner_text(std::string_view build_tag, const std::filesystem::path& exe_dir,
                        const std::filesystem::path& asset_dir) {
  return fmt::format("TovraneGame client build {} starting\nexe_dir: {}\nasset_dir: {}\nplatform: {} {}", build_tag,
                     exe_dir.string(), asset_dir.string(), TARGET_OS, TARGET_ARCH);
}

void build_app(engine::App& app, const AppConfig& config) {
  add_engine_plugins(app, config);
  app.init_state(AppState::Intro);
  add_state_log(app);

  // These are inserted only if absent, so a resource that the caller put into the app before
  // build_app keeps its value.
  app.insert_resource_if_absent(NetClient{});
  app.insert_resource_if_absent(Session{});
  app.insert_resource_if_absent(SettingsReturn{});
  app.insert_resource_if_absent(WorldState{});
  app.insert_resource_if_absent(PlayerData{});
  app.insert_resource_if_absent(CurrentTarget{});
  app.insert_resource_if_absent(GatherProgress{});
  app.insert_resource_if_absent(DepletedNodes{});
  app.insert_resource_if_absent(TextFocus{});
  // Inserted unconditionally, unlike the resources above: the config's options win over any
  // already in the app, and frame_limiter reads its limit from them.
  app.insert_resource(config.options);

  app.add_plugin(ScreensPlugin{});
  app.add_plugin(WorldPlugin{});
  app.add_plugin(HudPlugin{});
  app.add_plugin(EffectsPlugin{});
  app.add_plugin(DevPlugin{});

  // Chained so that what is polled in a frame is dispatched in that same frame. The sets let other
  // systems order themselves around either step.
  app.add_systems(engine::Update, engine::chain(engine::system<&net_poll_system>().in_set<NetPollSet>(),
                                                engine::system<&dispatch_net>().in_set<DispatchSet>()));
  // Placed in the last schedule so that the time already spent counts towards the target. At a
  // limit of 240 the target is 4,166,667 ns, so a frame that took 3 ms sleeps for about 1.17 ms.
  app.add_systems(engine::Last, engine::system<&frame_limiter>());
}

}  // namespace client
