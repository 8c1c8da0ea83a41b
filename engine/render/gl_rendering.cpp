#include "engine/render/gl_rendering.hpp"

#include <memory>

#include "engine/assets/store.hpp"
#include "engine/render/image_texture.hpp"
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

bool draw_with_gl(World& world) {
  Renderer* renderer = renderer_of(world);
  if (!renderer) return false;
  renderer->render(world, world.resource<GlSurface>()->drawable_size());
  return true;
}

}  // namespace

std::optional<uint32_t> image_texture(World& world, Handle<Image> image) {
  Renderer* renderer = renderer_of(world);
  if (!renderer) return std::nullopt;
  return renderer->images().texture(world.resource<AssetStore<Image>>(), image);
}

void add_gl_rendering(App& app) {
  if (app.world().has_resource<RenderContext>()) return;
  app.init_resource<RenderContext>().insert_resource(RenderBackend{&draw_with_gl});
  add_ui_gl_pass(app);
  add_world_text_gl_pass(app);
}

}  // namespace engine
