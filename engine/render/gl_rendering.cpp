/*
 * Plugs OpenGL into the render plugin through two plain functions handed over in a
 * `RenderBackend`. Both look up the `GlSurface` and the `RenderContext` in the world on each call,
 * so they give nothing while either is absent. The first draw that finds both builds the
 * `Renderer`, and later draws reuse it.
 */
#include "engine/render/gl_rendering.hpp"

#include <memory>

#include "engine/assets/store.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/ui_gl.hpp"
#include "engine/ui/world_text.hpp"
#include "engine/window/gl_surface.hpp"

namespace engine {

namespace {

// The GL side, made on the first frame with a context. Members go in reverse order: the renderer's
// GL objects before the context they belong to.
struct RenderContext {
  std::shared_ptr<const void> context_owner;
  std::unique_ptr<Renderer> renderer;
};

std::optional<glm::uvec2> surface_size(const World& world) {
  const auto* surface = world.resource<GlSurface>();
  if (!surface || !world.has_resource<RenderContext>()) return std::nullopt;
  return surface->drawable_size();
}

const PassTimes* draw_with_gl(World& world, const RenderFrame& frame) {
  auto* context = world.resource_mut<RenderContext>();
  const auto* surface = world.resource<GlSurface>();
  if (!context || !surface) return nullptr;
  if (!context->renderer) {
    context->context_owner = surface->context_owner;
    context->renderer = std::make_unique<Renderer>(surface->context_owner);
  }
  const RenderAssets assets{world.resource<AssetStore<Mesh>>(), world.resource<AssetStore<Image>>(),
                            world.resource<AssetStore<Shader>>()};
  return &context->renderer->render(frame, assets);
}

}  // namespace

void add_gl_rendering(App& app) {
  // The presence of `RenderContext` records that this has already run, so a second call neither
  // replaces the backend nor registers the two passes again.
  if (app.world().has_resource<RenderContext>()) return;
  app.init_resource<RenderContext>().insert_resource(RenderBackend{&surface_size, &draw_with_gl});
  add_ui_gl_pass(app);
  add_world_text_gl_pass(app);
}

}  // namespace engine
