// The game client's process entry: no arguments; exit code 0 whenever the frame loop returns.

#include <filesystem>
#include <optional>

#include "client/app/assembly.hpp"
#include "client/app/asset_dir.hpp"
#include "client/app/build_tag.hpp"
#include "client/app/crashlog.hpp"
#include "client/app/env.hpp"
#include "client/app/exe_dir.hpp"
#include "client/app/options.hpp"
#include "engine/app/app.hpp"
#include "engine/app/fatal.hpp"

// Starts the client in a fixed order. The crash log is set up first, so that the deliberate crash,
// set off by any UTF-8 value of its variable, even an empty one, already finds it in place.
// Options, folders and build tag then fill the config, which must be complete before build_app
// reads it and the loop runs.
int main() {
  const shared::Result<std::filesystem::path> log_file = client::crashlog::init();
  if (client::env_text("TOVRANE_CRASH_TEST")) engine::fatal("crash test");

  client::AppConfig config;
  config.options = client::Options::load();
  const std::filesystem::path exe_dir = client::executable_dir();
  config.asset_dir = client::asset_dir();
  config.build_tag = client::build_tag();
  client::crashlog::banner(client::banner_text(config.build_tag, exe_dir, config.asset_dir));
  config.log_file_open = log_file.ok();
  config.backend = client::WindowBackend::Sdl;

  engine::App app;
  client::build_app(app, config);
  app.run();
  return 0;
}
