#include "engine/render/render_plugin.hpp"

#include <memory>

#include "engine/assets/asset_plugin.hpp"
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

// What the frame loop culls while nothing draws it (headless): only views and visibility.
struct HeadlessFrame {
  RenderFrame frame;
};

}  // namespace

void render_system(World& world) {
  const auto* backend = world.resource<RenderBackend>();
  const bool drawn = backend && backend->draw && backend->draw(world);
  if (!drawn) {
    if (auto* headless = world.resource_mut<HeadlessFrame>()) {
      const auto* record = world.resource<Window>();
      const glm::uvec2 size =
          record ? glm::uvec2(record->resolution.physical_width, record->resolution.physical_height)
                 : glm::uvec2(0, 0);
      cull_frame(world, size, headless->frame);
    }
  }
  if (auto* lines = world.resource_mut<DebugLines>()) lines->clear();
}

void RenderPlugin::build(App& app) {
  add_image_assets(app);
  add_shader_assets(app);
  register_asset_type<Mesh>(app);
  register_asset_type<StandardMaterial>(app);
  register_asset_type<CustomMaterial>(app);
  register_asset_type<ExtendedMaterial>(app);
  app.insert_resource_if_absent(ClearColor{})
      .insert_resource_if_absent(AmbientLight{})
      .init_resource<DebugLines>()
      .init_resource<RenderHooks>()
      .init_resource<CustomMaterialSources>()
      .init_resource<HeadlessFrame>()
      .add_message<ScreenshotRequest>()
      .init_resource<ScreenshotsInFlight>()
      .declare_set<WindowPresent>()  // drawn before whatever presents; an app may present nothing
      .add_systems(Last, system<render_system>().before<WindowPresent>());
}

}  // namespace engine
