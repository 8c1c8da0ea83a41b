/*
 * Runs one frame's rendering as a system: it extracts the world into a frame kept as a resource,
 * passes that to the backend's draw function and files the timings as diagnostics. When the
 * backend gives no size to draw at, it only culls. The plugin registers the asset types and
 * resources this relies on and places the system in the last schedule, ahead of presentation.
 */
#include "engine/render/render_plugin.hpp"

#include <chrono>
#include <memory>
#include <string>

#include "engine/assets/asset_plugin.hpp"
#include "engine/diag/diagnostics_store.hpp"
#include "engine/image/image_assets.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/custom_material.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material_plugin.hpp"
#include "engine/render/overlay.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/shader/shader_assets.hpp"
#include "engine/window/gl_surface.hpp"
#include "engine/window/window.hpp"

namespace engine {

namespace {

void record_times(DiagnosticsStore& diagnostics, const PassTimes& times) {
  std::string name;
  for (const PassTime& time : times) {
    // The one string is overwritten for each entry, so its storage is reused; a CPU entry for pass
    // "shadow" becomes "render/shadow/elapsed_cpu".
    name.assign("render/").append(time.pass).append(time.clock == PassTime::Clock::Cpu ? "/elapsed_cpu"
                                                                                       : "/elapsed_gpu");
    diagnostics.record(name, time.microseconds);
  }
}

}  // namespace

void render_system(World& world) {
  auto* extracted = world.resource_mut<ExtractedFrame>();
  if (!extracted) return;
  RenderFrame& frame = extracted->frame;
  const auto* backend = world.resource<RenderBackend>();
  // Empty when there is no backend, when either of its function pointers is null, or when
  // surface_size itself returns none; past this test, draw can be called without another check.
  const std::optional<glm::uvec2> size =
      backend && backend->surface_size && backend->draw ? backend->surface_size(world) : std::nullopt;
  if (size) {
    const auto started = std::chrono::steady_clock::now();
    extract_frame(world, *size, frame);
    const double extract_us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
    const PassTimes* times = backend->draw(world, frame);
    if (auto* diagnostics = world.resource_mut<DiagnosticsStore>()) {
      diagnostics->record("render/extract/elapsed_cpu", extract_us);
      // The backend may return null, in which case only the extraction time is recorded.
      if (times) record_times(*diagnostics, *times);
    }
  } else {
    // Nothing draws (headless): only the views and every drawable's visibility.
    const auto* record = world.resource<Window>();
    // With no window resource the size is zero by zero, and culling still runs.
    const glm::uvec2 window =
        record ? glm::uvec2(record->resolution.physical_width, record->resolution.physical_height)
               : glm::uvec2(0, 0);
    cull_frame(world, window, frame);
  }
  // Cleared after both branches, since extraction has to read the lines first and a headless run
  // would otherwise pile them up frame after frame.
  if (auto* lines = world.resource_mut<DebugLines>()) lines->clear();
}

void RenderPlugin::build(App& app) {
  add_image_assets(app);
  add_shader_assets(app);
  register_asset_type<Mesh>(app);
  register_asset_type<StandardMaterial>(app);
  register_asset_type<CustomMaterial>(app);
  register_asset_type<ExtendedMaterial>(app);
  // A clear colour or ambient light the app inserted before adding this plugin is kept; the
  // defaults only fill gaps.
  app.insert_resource_if_absent(ClearColor{})
      .insert_resource_if_absent(AmbientLight{})
      .init_resource<DebugLines>()
      .init_resource<RenderHooks>()
      .init_resource<CustomMaterialSources>()
      .init_resource<ExtractedFrame>()
      .add_message<ScreenshotRequest>()
      .init_resource<ScreenshotsInFlight>()
      .declare_set<WindowPresent>()  // drawn before whatever presents; an app may present nothing
      .add_systems(Last, system<render_system>().before<WindowPresent>());
}

}  // namespace engine
