// Shows each renderer feature in a scene of its own. With `--screenshot` (one scene) or `--out`
// (`--scene all`: every scene in turn) it writes what it shows as PNG files and exits; the GPU smoke
// tests run it that way under Xvfb.
//
//   tovrane-render-demo [--scene NAME|all] [--screenshot FILE] [--out DIR] [--size WxH]

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <epoxy/gl.h>
#include "demo_scenes.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/diag/diagnostics_plugin.hpp"
#include "engine/input/input_plugin.hpp"

#include "engine/render/debug_lines.hpp"
#include "engine/render/overlay.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "engine/window/sdl_window_plugin.hpp"

namespace {

using namespace engine;
using render_demo::demo_scenes;
using render_demo::DemoEntity;

// Holds the command line as parse() read it; a field whose option is absent keeps the default
// given here.
struct Options {
  std::string scene = "shadow";
  std::optional<std::string> screenshot;
  std::optional<std::string> out_dir;
  uint32_t width = 640;
  uint32_t height = 360;
};

// Which scene shows, and how far the screenshot run has got.
struct DemoRun {
  // Indices into demo_scenes(), in showing order: one entry for a named scene, one per scene for
  // `all`.
  std::vector<std::size_t> scenes;
  std::size_t current = 0;
  // Set once in main(); while false, the scene stays up and the frame counters below don't
  // advance.
  bool capture = false;
  Options options;
  bool spawned = false;
  int frames_shown = 0;
  // -1 while the current scene has no screenshot request out, 0 from the update that emits one
  // until the next update.
  int frames_after_shot = -1;
};

// Counted from the update that spawns the scene, which is frame 1, so the earliest request goes
// out two updates later.
constexpr int SETTLE_FRAMES = 3;

// Exact, case-sensitive match; `all` is not looked up here, since main() handles it first.
std::optional<std::size_t> scene_index(std::string_view name) {
  for (std::size_t i = 0; i < demo_scenes().size(); ++i) {
    if (demo_scenes()[i].name == name) return i;
  }
  return std::nullopt;
}

// Entities are collected before the first despawn, so the world does not change while the query is
// being walked.
void despawn_scene(World& world) {
  std::vector<Entity> doomed;
  for (auto [entity] : world.query<Entity, With<DemoEntity>>())
    doomed.push_back(entity);
  for (const Entity entity : doomed)
    world.despawn(entity);
}

// Needs either a screenshot file or an output directory, which run.capture guarantees. The file
// wins if both are set; otherwise directory "shots" and scene "lines" give "shots/lines.png".
std::string shot_path(const DemoRun& run) {
  if (run.options.screenshot) return *run.options.screenshot;
  return *run.options.out_dir + "/" + std::string(demo_scenes()[run.scenes[run.current]].name) + ".png";
}

// One step of the run per update. When capturing with assets ready at once, a scene is spawned in
// update 1, requested in update 3 and despawned in update 4; the next one spawns in update 5.
void demo_system(World& world) {
  auto& run = *world.resource_mut<DemoRun>();
  // After the last scene current equals scenes.size(), so any further update must stop before the
  // lookup below.
  if (run.current >= run.scenes.size()) return;
  const auto& scene = demo_scenes()[run.scenes[run.current]];
  if (!run.spawned) {
    scene.spawn(world);
    run.spawned = true;
    run.frames_shown = 0;
  }
  // These lines are no entities, so they are submitted again on each update, and before the
  // capture check so that an interactive run shows them too.
  if (scene.name == "lines") {
    auto& lines = *world.resource_mut<DebugLines>();
    lines.sphere({0, 0, 0}, 1.0f, {1.0f, 0.2f, 0.8f, 1.0f});
    lines.line({-1.5f, 0, 0}, {1.5f, 0, 0}, {0.3f, 1.0f, 0.4f, 1.0f});
  }
  if (!run.capture) return;
  ++run.frames_shown;
  const auto* server = world.resource<AssetServer>();
  // Without an asset server there is nothing to wait for, which counts as loaded.
  const bool loaded = !server || server->idle();
  if (run.frames_after_shot < 0 && run.frames_shown >= SETTLE_FRAMES && loaded) {
    world.resource_mut<Messages<ScreenshotRequest>>()->emit({shot_path(run)});
    run.frames_after_shot = 0;
    // Leaving here keeps the scene alive for the rest of this update; falling through would raise
    // the counter to 1 and despawn it right after the request.
    return;
  }
  if (run.frames_after_shot >= 0 && ++run.frames_after_shot >= 1) {
    despawn_scene(world);
    run.spawned = false;
    run.frames_after_shot = -1;
    if (++run.current >= run.scenes.size()) world.resource_mut<ExitRequest>()->success();
  }
}

// Gives nullopt for an unknown option, a bad size, or an option that comes last without its value,
// since that matches no branch. A repeated option keeps its last value.
std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--scene" && has_value) {
      options.scene = argv[++i];
    } else if (arg == "--screenshot" && has_value) {
      options.screenshot = argv[++i];
    } else if (arg == "--out" && has_value) {
      options.out_dir = argv[++i];
    } else if (arg == "--size" && has_value) {
      const std::string_view size = argv[++i];
      const auto x = size.find('x');
      if (x == std::string_view::npos) return std::nullopt;
      // For "1280x720" x is 4, so the width is read from the first four characters and the height
      // from index 5 on. An empty half, a minus sign or a number too large for 32 bits sets ec;
      // zero parses fine and so needs its own check.
      const auto w = std::from_chars(size.data(), size.data() + x, options.width);
      const auto h = std::from_chars(size.data() + x + 1, size.data() + size.size(), options.height);
      if (w.ec != std::errc{} || h.ec != std::errc{} || options.width == 0 || options.height == 0)
        return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse(argc, argv);
  if (!options) {
    std::fprintf(
        stderr,
        "usage: tovrane-render-demo [--scene NAME|all] [--screenshot FILE] [--out DIR] [--size WxH]\n");
    return 2;
  }
  DemoRun run;
  run.options = *options;
  if (options->scene == "all") {
    if (!options->out_dir) {
      std::fprintf(stderr, "--scene all needs --out DIR\n");
      return 2;
    }
    for (std::size_t i = 0; i < demo_scenes().size(); ++i)
      run.scenes.push_back(i);
  } else if (const auto index = scene_index(options->scene)) {
    run.scenes.push_back(*index);
    // A single scene with only --out becomes a plain screenshot named after the scene; an explicit
    // --screenshot is left as given.
    if (options->out_dir && !options->screenshot)
      run.options.screenshot = *options->out_dir + "/" + options->scene + ".png";
  } else {
    std::fprintf(stderr, "unknown scene %s; scenes:", options->scene.c_str());
    // A string_view need not end in a null character, so its length is passed along as the
    // precision.
    for (const auto& scene : demo_scenes())
      std::fprintf(stderr, " %.*s", static_cast<int>(scene.name.size()), scene.name.data());
    std::fprintf(stderr, " all\n");
    return 2;
  }
  run.capture = run.options.screenshot || run.options.out_dir;

  Window window;
  window.title = "render demo";
  window.resolution.physical_width = options->width;
  window.resolution.physical_height = options->height;
  window.present_mode = PresentMode::AutoNoVsync;

  App app;
  app.add_plugins(SdlWindowPlugin(window), InputPlugin{}, AssetPlugin(TOVRANE_RENDER_DEMO_ASSETS),
                  TransformPlugin{}, DiagnosticsPlugin{}, RenderPlugin{});
  // The run moves into the world, where demo_system and the overlay find it; it must not be used
  // here afterwards.
  app.insert_resource(std::move(run));
  app.add_systems(Update, system<demo_system>());
  // Stands for the UI: a pass after the 3-D cameras, here filling the top-left corner.
  app.world().resource_mut<RenderHooks>()->add_overlay<bool>(
      0, "demo_overlay",
      [](const World& world, bool& shown) {
        // This step reads the world and reduces it to one flag, which is all the drawing step
        // below receives. The bounds check covers the time after the last scene.
        const auto& demo = *world.resource<DemoRun>();
        shown =
            demo.current < demo.scenes.size() && demo_scenes()[demo.scenes[demo.current]].name == "overlay";
      },
      [](const bool& shown, const OverlayContext& context) {
        if (!shown) return;
        glEnable(GL_SCISSOR_TEST);
        // GL counts y from the bottom edge, so the top-left square starts 100 pixels below the
        // height: 260 for a 360-pixel image.
        glScissor(0, static_cast<GLint>(context.physical_size.y) - 100, 100, 100);
        glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
        // The scissor test limits the clear to that square; without it the whole image would turn
        // orange.
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
      });
  return app.run();
}
