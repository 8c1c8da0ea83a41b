#include "engine/render/render_plugin.hpp"

#include <memory>

#include "engine/assets/asset_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/custom_material.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/image_texture.hpp"
#include "engine/render/light.hpp"
#include "engine/render/material_plugin.hpp"
#include "engine/render/overlay.hpp"
#include "engine/render/render_frame.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/window/gl_surface.hpp"
#include "engine/window/window.hpp"

namespace engine {

namespace {

// The GL side, made on the first frame with a context. Members go in reverse order: the renderer's
// GL objects before the context they belong to.
struct RenderContext {
  std::shared_ptr<const void> context_owner;
  std::unique_ptr<Renderer> renderer;
  RenderFrame headless_frame;  // only views and culling: nothing is drawn
};

Renderer* renderer_of(World& world) {
  auto* context = world.resource_mut<RenderContext>();
  const auto* surface = world.resource<GlSurface>();
  if (!context || !surface) return nullptr;
  if (!context->renderer) {
    context->context_owner = surface->context_owner;
    context->renderer = std::make_unique<Renderer>();
  }
  return context->renderer.get();
}

}  // namespace

void render_system(World& world) {
  const auto* surface = world.resource<GlSurface>();
  if (Renderer* renderer = renderer_of(world)) {
    renderer->render(world, surface->drawable_size());
  } else if (auto* context = world.resource_mut<RenderContext>()) {
    const auto* record = world.resource<Window>();
    const glm::uvec2 size =
        record ? glm::uvec2(record->resolution.physical_width, record->resolution.physical_height)
               : glm::uvec2(0, 0);
    cull_frame(world, size, context->headless_frame);
  }
  if (auto* lines = world.resource_mut<DebugLines>()) lines->clear();
}

std::optional<uint32_t> image_texture(World& world, Handle<Image> image) {
  Renderer* renderer = renderer_of(world);
  if (!renderer) return std::nullopt;
  return renderer->images().texture(world.resource<AssetStore<Image>>(), image);
}

void RenderPlugin::build(App& app) {
  register_asset_type<CustomMaterial>(app);
  register_asset_type<ExtendedMaterial>(app);
  app.insert_resource_if_absent(ClearColor{})
      .insert_resource_if_absent(AmbientLight{})
      .init_resource<DebugLines>()
      .init_resource<RenderHooks>()
      .init_resource<CustomMaterialSources>()
      .init_resource<RenderContext>()
      .add_message<ScreenshotRequest>()
      .init_resource<ScreenshotsInFlight>()
      .declare_set<WindowPresent>()  // drawn before whatever presents; an app may present nothing
      .add_systems(Last, system<render_system>().before<WindowPresent>());
}

}  // namespace engine
