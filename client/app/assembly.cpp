/*
 * Puts the client application together from configuration that is already settled. build_app() is
 * the entry point: the engine's plugins go in first, then the starting state, the shared
 * resources, the program's own plugins and finally the network and frame-limit systems. The
 * window, font and banner helpers only compute values from their arguments, so they can be called
 * without an application.
 */
#include "client/app/assembly.hpp"

#include <fmt/format.h>

#include <memory>
#include <utility>

#include "client/app/app_state.hpp"
#include "client/app/build_tag.hpp"
#include "client/app/frame_limiter.hpp"
#include "client/app/log_file_layer.hpp"
#include "client/app/state.hpp"
#include "client/app/state_log.hpp"
#include "client/dev/dev.hpp"
#include "client/dev/dev_timing.hpp"
#include "client/fx/effects.hpp"
#include "client/net/dispatch.hpp"
#include "client/net/net.hpp"
#include "client/ui/hud/hud_plugin.hpp"
#include "client/ui/screens/screens_plugin.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/world/world_plugin.hpp"
#include "engine/engine_plugins.hpp"

namespace client {

namespace {

void add_engine_plugins(engine::App& app, const AppConfig& config) {
  engine::EngineSetup setup;
  setup.window = primary_window(config.options, config.build_tag);
  setup.backend = config.backend;
  setup.asset_root = config.asset_dir;
  // Without an open log file the setup keeps its default log layer.
  if (config.log_file_open) {
    // The layers are built when the engine calls this function, not here; the timing layer is
    // passed into the crash log's layer.
    setup.log_layer = [] { return std::shared_ptr<engine::log::Layer>(crashlog::log_layer(timing_layer())); };
  }
  setup.font_candidates = ui_font_candidates(config.asset_dir);
  engine::add_engine_plugins(app, std::move(setup));
}

}  // namespace

std::vector<std::filesystem::path> ui_font_candidates(const std::filesystem::path& asset_dir) {
  // The order is the preference. The second path is absolute, so it does not depend on where the
  // asset folder was found.
  return {asset_dir / "fonts" / "DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
}

engine::Window primary_window(const Options& options, std::string_view build_tag) {
  engine::Window window;
  window.title = fmt::format("TovraneGame ({})", build_tag);
  window.resolution.physical_width = 1920;
  window.resolution.physical_height = 1080;
  window.resolution.scale_factor = 1.0f;
  // With no override and a factor of 1, logical and physical sizes agree.
  window.resolution.scale_factor_override.reset();
  window.mode = options.fullscreen ? engine::WindowMode::BorderlessFullscreen : engine::WindowMode::Windowed;
  window.present_mode = options.vsync ? engine::PresentMode::AutoVsync : engine::PresentMode::AutoNoVsync;
  return window;
}

std::string banner_text(std::string_view build_tag, const std::filesystem::path& exe_dir,
                        const std::filesystem::path& asset_dir) {
  // There is no line break at the end, because crashlog::banner() adds one.
  return fmt::format("TovraneGame client build {} starting\nexe_dir: {}\nasset_dir: {}\nplatform: {} {}",
                     build_tag, exe_dir.string(), asset_dir.string(), TARGET_OS, TARGET_ARCH);
}

void build_app(engine::App& app, const AppConfig& config) {
  add_engine_plugins(app, config);
  app.init_state(AppState::Intro);
  add_state_log(app);

  // Inserting only if absent keeps a value the caller placed in the application beforehand. The
  // options further down are inserted unconditionally, so the configuration decides them.
  app.insert_resource_if_absent(NetClient{});
  app.insert_resource_if_absent(Session{});
  app.insert_resource_if_absent(SettingsReturn{});
  app.insert_resource_if_absent(WorldState{});
  app.insert_resource_if_absent(PlayerData{});
  app.insert_resource_if_absent(CurrentTarget{});
  app.insert_resource_if_absent(GatherProgress{});
  app.insert_resource_if_absent(DepletedNodes{});
  app.insert_resource_if_absent(TextFocus{});
  app.insert_resource(config.options);

  app.add_plugin(ScreensPlugin{});
  app.add_plugin(WorldPlugin{});
  app.add_plugin(HudPlugin{});
  app.add_plugin(EffectsPlugin{});
  app.add_plugin(DevPlugin{});

  // The chain fixes the order, so messages taken in by the poll are dispatched in the same frame
  // and not one later. The named sets let other systems order themselves around either step.
  app.add_systems(engine::Update, engine::chain(engine::system<&net_poll_system>().in_set<NetPollSet>(),
                                                engine::system<&dispatch_net>().in_set<DispatchSet>()));
  // Runs in the last schedule, after the frame's update work.
  app.add_systems(engine::Last, engine::system<&frame_limiter>());
}

}  // namespace client
