/*
 * Draws one extracted frame with OpenGL and returns the pass times. A frame uploads joint
 * matrices, draws the shadow map, then the views, then overlay passes, and finally reads back
 * screenshots; each step relies on buffers or state left by those before it. Passes share one
 * uniform buffer that is refilled per pass, a joint buffer addressed by per-draw offsets, and a
 * shadow matrix that stays empty when nothing casts. Programs are built on first use and cached by
 * key, while meshes and images come from caches that are pruned periodically. Calls need the
 * owning GL context to be current.
 */
#include "engine/render/renderer.hpp"

#include <stb_image_write.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/log/event.hpp"
#include "engine/render/debug_lines.hpp"
#include "engine/render/frustum.hpp"
#include "engine/render/overlay.hpp"
#include "engine/render/shaders.hpp"
#include "engine/render/texture_units.hpp"

namespace engine {

namespace {

constexpr GLsizei SHADOW_MAP_SIZE = 2048;
// This and MAX_POINT size the arrays in ViewBlock, so changing either means changing the shader
// prelude's block as well.
constexpr int MAX_DIRECTIONAL = 4;
constexpr int MAX_POINT = 32;
// 256 matrices of 64 bytes make 16384 bytes, the smallest uniform block limit that OpenGL
// guarantees, so a larger value may not work on some drivers.
constexpr std::size_t MAX_JOINTS = 256;

// Both stages get the same alpha_mask and skinned switches, so their interfaces agree. The result
// can be empty after a failed build; callers test get() before using it.
GpuProgram make_program(const std::string& label, bool standard, std::string_view vertex,
                        std::string_view fragment, bool alpha_mask = false, bool skinned = false) {
  using render_shaders::assemble;
  using render_shaders::Stage;
  return GpuProgram(build_program(label, assemble(Stage::Vertex, standard, vertex, alpha_mask, skinned),
                                  assemble(Stage::Fragment, standard, fragment, alpha_mask, skinned)));
}

glm::vec3 display_linear(glm::vec4 srgb) {
  return glm::vec3(linear_from_srgb(srgb));
}

// Culling is context state that outlives a draw, so both branches set it outright instead of
// assuming what the previous material left.
void set_cull(CullMode mode, bool double_sided) {
  if (double_sided || mode == CullMode::None) {
    glDisable(GL_CULL_FACE);
    return;
  }
  glEnable(GL_CULL_FACE);
  glCullFace(mode == CullMode::Front ? GL_FRONT : GL_BACK);
}

// The variant's type picks the GL call at compile time. A negative location, meaning the program
// has no such active uniform, is skipped. A type added to UniformValue needs its own line here, or
// its value is silently not uploaded.
void set_uniform(GLint location, const UniformValue& value) {
  if (location < 0) return;
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, float>) glUniform1f(location, v);
        if constexpr (std::is_same_v<V, int>) glUniform1i(location, v);
        if constexpr (std::is_same_v<V, glm::vec2>) glUniform2fv(location, 1, glm::value_ptr(v));
        if constexpr (std::is_same_v<V, glm::vec3>) glUniform3fv(location, 1, glm::value_ptr(v));
        if constexpr (std::is_same_v<V, glm::vec4>) glUniform4fv(location, 1, glm::value_ptr(v));
        if constexpr (std::is_same_v<V, glm::mat4>)
          glUniformMatrix4fv(location, 1, GL_FALSE, glm::value_ptr(v));
      },
      value);
}

// The one cascade: an orthographic box around the part of the camera's view the cascade covers.
std::tuple<glm::mat4, glm::vec4> shadow_setup(const ViewPlan& view, const DirectionalLightPlan& light) {
  // The slice starts at the camera's near plane and ends at the nearer of the camera's far plane
  // and the cascade distance. The 0.01 margin keeps far beyond near when the distance is tiny:
  // near 0.1 and distance 0 give far 0.11, not a degenerate projection.
  const float near = view.settings.projection.near;
  const float far =
      std::min(view.settings.projection.far, std::max(light.cascade.maximum_distance, near + 0.01f));
  const float aspect = static_cast<float>(view.viewport.physical_size.x) /
                       static_cast<float>(std::max(view.viewport.physical_size.y, 1u));
  // A projection of its own is built because view.projection reaches to the camera's far plane,
  // which would spread the shadow map over far more ground than the cascade needs.
  const glm::mat4 slice = glm::perspectiveRH_NO(view.settings.projection.fov, aspect, near, far);
  const glm::mat4 world_from_clip = glm::inverse(slice * view.view);
  std::array<glm::vec3, 8> corners{};
  glm::vec3 center{0.0f};
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i choose the sign of x, y and z, so the eight values cover the corners of
    // the clip cube; i = 5 gives (1, -1, 1). Dividing by w afterwards undoes the perspective.
    const glm::vec4 clip{(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f, 1.0f};
    const glm::vec4 world = world_from_clip * clip;
    corners[static_cast<std::size_t>(i)] = glm::vec3(world) / world.w;
    center += corners[static_cast<std::size_t>(i)] / 8.0f;
  }
  // A sphere around the slice is used rather than a tight box, because its size does not change as
  // the camera turns. Rounding up also absorbs small floating-point differences, which keeps the
  // texel size steady from frame to frame.
  float radius = 0.0f;
  for (const auto& corner : corners)
    radius = std::max(radius, glm::length(corner - center));
  radius = std::ceil(radius);
  const glm::vec3 direction = light.direction;
  // A light that is nearly vertical would be parallel to the usual up vector, and lookAt would
  // then normalise a zero cross product. Z is used as up in that case.
  const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // Casters behind the box (towards the light) still throw their shadow into it.
  const float reach = radius + 100.0f;
  glm::mat4 light_view = glm::lookAtRH(center - direction * reach, center, up);
  // Whole texels only, so that shadows do not crawl as the camera moves.
  const float texel = 2.0f * radius / static_cast<float>(SHADOW_MAP_SIZE);
  // The world origin serves as a fixed reference point: moving its light-space position onto a
  // texel corner aligns the whole grid. With a texel of 0.02 and an x of 0.05, floor(2.5) * 0.02
  // is 0.04, so the view shifts by -0.01.
  glm::vec4 origin = light_view * glm::vec4(0, 0, 0, 1);
  const glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
  light_view = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0.0f)) * light_view;
  // The eye sits reach away from the centre, so the far side of the sphere lies at reach + radius.
  // For radius 20 that is 120 + 20 = 140 units.
  const float depth_range = reach + radius;
  const glm::mat4 projection = glm::orthoRH_NO(-radius, radius, -radius, radius, 0.0f, depth_range);
  // depth_bias goes from world units to the map's 0..1 depth, and normal_bias from texels to world
  // units, so both keep their meaning as the box changes size. The 1 in z switches shadows on;
  // render_view sets it to 0 when light 0 has no map.
  const glm::vec4 params{light.depth_bias / depth_range, light.normal_bias * texel, 1.0f, 0.0f};
  return {projection * light_view, params};
}

}  // namespace

// Mirrors the `View` block of the shader prelude (std140).
struct Renderer::ViewBlock {
  // The layout is copied to the GPU byte for byte, so order and sizes matter. Vectors are stored
  // as vec4 even when three components are used, because std140 aligns a vec3 to 16 bytes.
  glm::mat4 view_from_world{1.0f};
  glm::mat4 clip_from_view{1.0f};
  glm::mat4 clip_from_world{1.0f};
  glm::mat4 world_from_view{1.0f};
  glm::vec4 camera_position{0.0f};
  float time_seconds = 0.0f;
  float exposure = 0.0f;
  // Fills the 16-byte row begun by the two floats above. Without it ambient_light would start at
  // byte 280 instead of 288, and the members after it would be misread by the shader.
  float unused_inputs[2] = {0.0f, 0.0f};
  glm::vec4 ambient_light{0.0f};
  glm::vec4 fog_color{0.0f};
  glm::vec4 fog_range{0.0f};
  glm::mat4 shadow_from_world{1.0f};
  // Zero by default, so a view without a shadow map has shadows switched off through z.
  glm::vec4 shadow_params{0.0f};
  glm::ivec4 light_counts{0};
  std::array<glm::vec4, MAX_DIRECTIONAL> directional_direction{};
  std::array<glm::vec4, MAX_DIRECTIONAL> directional_radiance{};
  std::array<glm::vec4, MAX_POINT> point_position{};
  std::array<glm::vec4, MAX_POINT> point_intensity{};
};

// What draw_items bound last, so that equal neighbours skip rebinding. Program 0 and the all-ones
// material key stand for nothing bound yet.
struct Renderer::DrawState {
  GLuint program = 0;
  uint64_t material = ~uint64_t{0};
  GpuProgram* current = nullptr;
};

// The renderer's images as drawing beside it sees them.
class Renderer::Textures final : public RenderTextures {
 public:
  Textures(GpuImages& images, const AssetStore<Image>* store) : images_(images), store_(store) {}
  uint32_t texture(Handle<Image> image) override { return images_.texture(store_, image); }
  // Answers false when there is no store or the image is not in it, as well as for formats other
  // than Rgba8Srgb.
  bool decodes_srgb(Handle<Image> image) const override {
    const Image* found = store_ ? store_->get(image) : nullptr;
    return found && found->format == ImageFormat::Rgba8Srgb;
  }

 private:
  GpuImages& images_;
  const AssetStore<Image>* store_;
};

Renderer::Renderer(std::shared_ptr<const void> context_owner) : context_owner_(std::move(context_owner)) {
  // std140 rounds a block's size up to 16 bytes, so a struct with an uneven tail would be smaller
  // than the block the shader reads.
  static_assert(sizeof(ViewBlock) % 16 == 0, "std140 rows");
  view_block_ = make_buffer();
  glBindBuffer(GL_UNIFORM_BUFFER, view_block_.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(ViewBlock), nullptr, GL_DYNAMIC_DRAW);
  joint_block_ = make_buffer();
  glBindBuffer(GL_UNIFORM_BUFFER, joint_block_.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(glm::mat4) * MAX_JOINTS, nullptr, GL_DYNAMIC_DRAW);
  // Binding point 0 carries the view block and 1 the joint block. Later uploads and draws use the
  // same two numbers.
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, view_block_.get());
  glBindBufferBase(GL_UNIFORM_BUFFER, 1, joint_block_.get());

  using namespace render_shaders;
  shadow_program_ = make_program("shadow", false, shadow_vertex, empty_fragment);
  skinned_shadow_program_ =
      make_program("shadow (skinned)", false, shadow_vertex, empty_fragment, false, true);
  skybox_program_ = make_program("skybox", false, skybox_vertex, skybox_fragment);
  lines_program_ = make_program("lines", false, lines_vertex, lines_fragment);

  shadow_map_ = make_texture();
  glBindTexture(GL_TEXTURE_2D, shadow_map_.get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE, 0,
               GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Compare mode makes a lookup return the result of testing a reference depth against the stored
  // one. With linear filtering the GPU can blend neighbouring results, which softens the edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  shadow_framebuffer_ = make_framebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_framebuffer_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map_.get(), 0);
  // The framebuffer has depth but no colour attachment, so its colour draw and read buffers are
  // turned off; some GL versions call it incomplete otherwise.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);

  // Core profile GL refuses to draw without a bound vertex array, even when the shader reads no
  // attributes. The skybox draw binds this one.
  empty_vertex_array_ = make_vertex_array();
  lines_vertex_array_ = make_vertex_array();
  lines_buffer_ = make_buffer();
  glBindVertexArray(lines_vertex_array_.get());
  // The buffer must be bound before the attributes are described, because the vertex array records
  // whichever array buffer is current at that moment. draw_lines can then refill the buffer
  // without describing it again.
  glBindBuffer(GL_ARRAY_BUFFER, lines_buffer_.get());
  float_attributes(sizeof(DebugLines::Vertex), {{0, 3, 0}, {3, 4, offsetof(DebugLines::Vertex, color)}});
  glBindVertexArray(0);

  // What a mesh without an attribute reads in its place.
  glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
  // These values belong to the context and not to a vertex array, so setting them once here serves
  // later draws whose arrays leave the location disabled.
  glVertexAttrib2f(2, 0.0f, 0.0f);
  glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttribI4ui(4, 0, 0, 0, 0);
  glVertexAttrib4f(5, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Waits for PNG files still being written, so shutting down does not cut them short.
Renderer::~Renderer() {
  for (auto& write : screenshot_writes_)
    write.wait();
}

// Finds or builds the program variant for a draw. Null means its shader is not in the store or its
// build failed, and draw_items then skips the item. Returned pointers survive later insertions
// because std::map does not move its nodes.
GpuProgram* Renderer::program_for(const DrawItem& item, const FrameMaterial& material,
                                  const AssetStore<Shader>* shaders) {
  // The standard kind leaves shader and revision at 0, so its materials share one program per mask
  // and skin combination. Custom draws ignore the alpha mode here, which avoids building identical
  // programs under two keys.
  ProgramKey key{static_cast<uint8_t>(item.kind), 0, 0,
                 item.kind != DrawItem::Kind::Custom && material.standard.alpha_mode == AlphaMode::Mask,
                 item.joint_count > 0};
  const Shader* shader = nullptr;
  const Handle<Shader> handle = material.shader;
  if (item.kind != DrawItem::Kind::Standard) {
    shader = shaders ? shaders->get(handle) : nullptr;
    if (!shader) return nullptr;  // not loaded yet
    key.shader = handle.id;
    // The revision is part of the key, so a changed shader misses the cache and is built anew.
    key.revision = shaders->revision(handle);
  }
  // An entry can hold an empty program from a failed build. It gives null straight away, without
  // compiling again each frame.
  const auto found = programs_.find(key);
  if (found != programs_.end()) return found->second.get() ? &found->second : nullptr;
  using namespace render_shaders;
  GpuProgram program;
  switch (item.kind) {
    case DrawItem::Kind::Standard:
      program =
          make_program("standard", true, standard_vertex, standard_fragment, key.alpha_mask, key.skinned);
      break;
    case DrawItem::Kind::Extended:
      program =
          make_program(shader->path, true, standard_vertex, shader->source, key.alpha_mask, key.skinned);
      break;
    case DrawItem::Kind::Custom:
      // A custom shader keeps both stages in one source text, so the same text is passed twice and
      // assembled once per stage.
      program = make_program(shader->path, false, shader->source, shader->source, false, key.skinned);
      break;
  }
  // A failed build is kept too, so that it is reported once per revision of its file.
  auto& stored = programs_[key] = std::move(program);
  return stored.get() ? &stored : nullptr;
}

const PassTimes& Renderer::render(const RenderFrame& frame, const RenderAssets& assets) {
  times_.clear();
  // GPU timings arrive some frames late. Results that are ready go into times_ first, and the
  // passes below add theirs.
  timers_.collect(times_);
  const glm::uvec2 window_size = frame.window_size;
  Textures textures(images_, assets.images);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // GL then stores what shaders write without an sRGB conversion of its own.
  glDisable(GL_FRAMEBUFFER_SRGB);
  // Comes before the shadow pass because both that pass and the views read the joint offsets
  // computed here.
  upload_joints(frame);
  render_shadow(frame, assets);
  for (std::size_t index = 0; index < frame.views.size(); ++index)
    render_view(frame, assets, frame.views[index], index, textures);

  // The last view may have drawn into an image and left its own viewport and scissor. Overlays and
  // the clear below need the whole window, and glClear obeys the scissor.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, static_cast<GLsizei>(window_size.x), static_cast<GLsizei>(window_size.y));
  glDisable(GL_SCISSOR_TEST);
  if (frame.views.empty()) {
    // Nothing drew into the window: show the default colour rather than an old frame.
    glClearColor(frame.clear_color.r, frame.clear_color.g, frame.clear_color.b, frame.clear_color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  if (!frame.overlay_passes.empty()) {
    const OverlayContext context{window_size, frame.scale_factor, textures, context_owner_};
    for (const auto& pass : frame.overlay_passes) {
      timers_.begin(pass.hook->name);
      pass.hook->draw(*pass.input, context);
      timers_.end(times_);
    }
  }
  // Runs after the overlays so that they appear in the picture.
  capture_screenshots(frame);

  // Pruning is spread out to once in 120 frames, about every two seconds at 60 frames per second.
  if (++frame_count_ % 120 == 0) {
    meshes_.prune(assets.meshes);
    images_.prune(assets.images);
  }
  // A zero wait only polls: finished writes are dropped and running ones stay, without stalling
  // the frame.
  std::erase_if(screenshot_writes_, [](std::future<void>& write) {
    return write.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  return times_;
}

// Draws depth for the first directional light that has shadows on. When there is no such light or
// no view, shadow_ stays empty, and render_view reads that as shadows off.
void Renderer::render_shadow(const RenderFrame& frame, const RenderAssets& assets) {
  shadow_.reset();
  const auto light = std::find_if(frame.directional_lights.begin(), frame.directional_lights.end(),
                                  [](const DirectionalLightPlan& plan) { return plan.shadows; });
  if (light == frame.directional_lights.end() || frame.views.empty()) return;
  // The cascade follows the window's first camera (the scene's eye); image cameras share it.
  const auto main_view = std::find_if(frame.views.begin(), frame.views.end(),
                                      [](const ViewPlan& view) { return !view.settings.target_image; });
  const ViewPlan& view = main_view != frame.views.end() ? *main_view : frame.views.front();
  // Set before drawing because the views later need the same matrix that the casters are drawn
  // with here.
  shadow_ = shadow_setup(view, *light);
  timers_.begin("shadow");
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_framebuffer_.get());
  glViewport(0, 0, SHADOW_MAP_SIZE, SHADOW_MAP_SIZE);
  glDisable(GL_SCISSOR_TEST);
  // glClear skips depth while the depth mask is off, so the mask has to be on first.
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glDisable(GL_BLEND);
  // With culling off, both faces of a surface cast, so open or single-sided meshes throw a shadow
  // from either side.
  glDisable(GL_CULL_FACE);
  // The light's matrix takes the place of the camera's, and the other fields keep their defaults.
  // Each view uploads its own complete block afterwards.
  ViewBlock block;
  block.clip_from_world = std::get<0>(*shadow_);
  upload_view_block(block);
  const auto* meshes = assets.meshes;
  // Only casters inside the light's box can reach the map; on a software GPU every vertex sent costs.
  const Frustum light_box = Frustum::from_view_projection(std::get<0>(*shadow_));
  const GLint plain_model = shadow_program_.uniforms().model;
  const GLint skinned_model = skinned_shadow_program_.uniforms().model;
  GpuProgram* bound = nullptr;
  for (const DrawItem& item : frame.draws) {
    if (!item.casts_shadows || item.blended) continue;
    // An item without bounds cannot be tested, so it is drawn regardless.
    if (item.bounds && !light_box.intersects(*item.bounds, item.model)) continue;
    const GpuMesh* mesh = meshes_.get(meshes, item.mesh);
    if (!mesh) continue;
    const bool skinned = item.joint_count > 0;
    GpuProgram& program = skinned ? skinned_shadow_program_ : shadow_program_;
    // Switches program only where skinned and plain casters alternate. Programs are compared by
    // address, which works because there are just these two members.
    if (&program != bound) {
      glUseProgram(program.get());
      bound = &program;
    }
    glUniformMatrix4fv(skinned ? skinned_model : plain_model, 1, GL_FALSE, glm::value_ptr(item.model));
    draw_mesh(*mesh, item, frame);
  }
  glBindVertexArray(0);
  timers_.end(times_);
}

// Draws one camera into its image or the window. Order matters: opaque items fill the depth
// buffer, the sky takes what is left, and blended items, lines and hooks go over the result.
void Renderer::render_view(const RenderFrame& frame, const RenderAssets& assets, const ViewPlan& view,
                           std::size_t index, RenderTextures& textures) {
  const bool to_image = view.settings.target_image.has_value();
  glm::uvec2 target_size = frame.window_size;
  if (to_image) {
    const auto* images = assets.images;
    const Image* image = images ? images->get(*view.settings.target_image) : nullptr;
    const GpuImage* target = image ? images_.render_target(*view.settings.target_image, *image) : nullptr;
    // Leaves before the timer begins, so begin and end stay paired.
    if (!target) return;
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer.get());
    target_size = target->size;
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  timers_.begin("view_" + std::to_string(index));
  // Images are stored top row first, like loaded pictures: an image view is drawn upside down.
  const GLint y =
      to_image ? static_cast<GLint>(view.viewport.physical_position.y)
               : static_cast<GLint>(target_size.y) -
                     static_cast<GLint>(view.viewport.physical_position.y + view.viewport.physical_size.y);
  // GL counts y from the bottom while viewports count from the top. In a window 720 high, a
  // viewport at y 100 with height 200 starts at 720 - 300 = 420.
  glViewport(static_cast<GLint>(view.viewport.physical_position.x), y,
             static_cast<GLsizei>(view.viewport.physical_size.x),
             static_cast<GLsizei>(view.viewport.physical_size.y));
  // glClear ignores the viewport, so without the scissor this view would wipe its neighbours in
  // the same target.
  glEnable(GL_SCISSOR_TEST);
  glScissor(static_cast<GLint>(view.viewport.physical_position.x), y,
            static_cast<GLsizei>(view.viewport.physical_size.x),
            static_cast<GLsizei>(view.viewport.physical_size.y));
  glDepthMask(GL_TRUE);
  // A view that does not clear keeps the colours drawn before it, but still starts with fresh
  // depth so that earlier views cannot hide its items.
  if (view.clears) {
    glClearColor(view.clear_color.r, view.clear_color.g, view.clear_color.b, view.clear_color.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  // Mirroring y reverses the winding of triangles. Without this swap, image views would cull the
  // wrong faces.
  glFrontFace(to_image ? GL_CW : GL_CCW);

  const glm::mat4 flip =
      to_image ? glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f)) : glm::mat4(1.0f);
  ViewBlock block;
  block.view_from_world = view.view;
  block.clip_from_view = flip * view.projection;
  block.clip_from_world = block.clip_from_view * view.view;
  block.world_from_view = glm::inverse(view.view);
  block.camera_position = glm::vec4(view.position, 1.0f);
  block.time_seconds = frame.time_seconds;
  block.exposure = frame.exposure;
  block.ambient_light = glm::vec4(frame.ambient, 0.0f);
  // Without fog both vectors stay zero, so fog_color.w is 1 only for a view that has fog.
  if (view.fog) {
    block.fog_color = glm::vec4(display_linear(view.fog->color), 1.0f);
    block.fog_range = glm::vec4(view.fog->start, view.fog->end, 0.0f, 0.0f);
  }
  if (shadow_) {
    // Maps clip space -1..1 to texture space 0..1 on all three axes: -1 * 0.5 + 0.5 = 0 and 1 *
    // 0.5 + 0.5 = 1. Depth is included because the stored map uses that range too.
    const glm::mat4 to_texture =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    block.shadow_from_world = to_texture * std::get<0>(*shadow_);
    block.shadow_params = std::get<1>(*shadow_);
  }
  // The shadowed light goes first, as the shader shadows light 0.
  std::vector<const DirectionalLightPlan*> directional;
  for (const auto& light : frame.directional_lights)
    directional.push_back(&light);
  // Picks the same light as render_shadow, since both take the first with shadows. The rotation
  // moves it to the front and keeps the rest in order: A, B, C with B shadowed becomes B, A, C.
  const auto shadowed = std::find_if(directional.begin(), directional.end(),
                                     [](const DirectionalLightPlan* light) { return light->shadows; });
  if (shadowed != directional.end()) std::rotate(directional.begin(), shadowed, shadowed + 1);
  // Lights past the fourth are dropped. As the rotation came first, the shadowed light is not
  // among them.
  const int directional_count = std::min<int>(static_cast<int>(directional.size()), MAX_DIRECTIONAL);
  for (int i = 0; i < directional_count; ++i) {
    block.directional_direction[static_cast<std::size_t>(i)] =
        glm::vec4(directional[static_cast<std::size_t>(i)]->direction, 0.0f);
    block.directional_radiance[static_cast<std::size_t>(i)] =
        glm::vec4(directional[static_cast<std::size_t>(i)]->radiance, 0.0f);
  }
  if (!shadow_ || directional.empty() || !directional.front()->shadows) block.shadow_params.z = 0.0f;
  // The nearest bulbs when there are more than the shader takes.
  std::vector<const PointLightPlan*> points;
  for (const auto& light : frame.point_lights)
    points.push_back(&light);
  // Only the first 32 places need sorting, so a partial sort is enough. Distance is measured from
  // this view's position, so two cameras may keep different lights.
  if (points.size() > static_cast<std::size_t>(MAX_POINT)) {
    std::partial_sort(
        points.begin(), points.begin() + MAX_POINT, points.end(), [&](const auto* a, const auto* b) {
          return glm::length(a->position - view.position) < glm::length(b->position - view.position);
        });
    points.resize(MAX_POINT);
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    // The fourth components carry scalars: range travels with the position and radius with the
    // intensity.
    block.point_position[i] = glm::vec4(points[i]->position, points[i]->range);
    block.point_intensity[i] = glm::vec4(points[i]->intensity, points[i]->radius);
  }
  block.light_counts = glm::ivec4(directional_count, static_cast<int>(points.size()), 0, 0);
  upload_view_block(block);
  glActiveTexture(GL_TEXTURE0 + SHADOW_TEXTURE_UNIT);
  glBindTexture(GL_TEXTURE_2D, shadow_map_.get());

  glDisable(GL_BLEND);
  draw_items(frame, assets, view.opaque, false);
  if (view.skybox) draw_skybox(assets, view, to_image);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage builds up: source alpha 0.5 over 0.5 gives 0.5 +
  // 0.5 * 0.5 = 0.75. Using the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  draw_items(frame, assets, view.transparent, true);
  // Transparent items turned depth writes off and the last material chose the culling; both are
  // reset for the lines and hooks.
  glDepthMask(GL_TRUE);
  glDisable(GL_CULL_FACE);
  if (!to_image) draw_lines(frame);
  if (!frame.world_hooks.empty()) {
    const ViewDrawContext context{view.camera,
                                  view.view,
                                  block.clip_from_view,
                                  view.viewport.physical_size,
                                  to_image ? 1.0f : frame.scale_factor,
                                  !to_image,
                                  textures,
                                  context_owner_};
    for (const auto& hook : frame.world_hooks)
      hook.hook->draw(*hook.input, context);
  }
  // Undoes the image winding and the blending, so that later passes start from the usual state.
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  timers_.end(times_);
}

// Draws the listed indices of frame.draws in the order given, so sorting must already be done.
// Items whose mesh or program is unavailable are skipped for this frame.
void Renderer::draw_items(const RenderFrame& frame, const RenderAssets& assets,
                          const std::vector<uint32_t>& items, bool transparent) {
  DrawState state;
  // Blended items test depth but do not write it, so one does not hide another drawn after it.
  glDepthMask(transparent ? GL_FALSE : GL_TRUE);
  for (const uint32_t index : items) {
    const DrawItem& item = frame.draws[index];
    const GpuMesh* mesh = meshes_.get(assets.meshes, item.mesh);
    if (!mesh) continue;
    const FrameMaterial& material = frame.materials[item.material];
    GpuProgram* program = program_for(item, material, assets.shaders);
    if (!program) continue;
    if (program->get() != state.program) {
      glUseProgram(program->get());
      state.program = program->get();
      state.current = program;
      // Uniform values belong to a program, so after a switch the material must be sent again even
      // if its key is unchanged.
      state.material = ~uint64_t{0};
    }
    if (item.material_key != state.material) {
      state.material = item.material_key;
      bind_material(*program, item.material, material, assets);
    }
    const ProgramUniforms& uniforms = program->uniforms();
    glUniform1i(uniforms.receives_shadows, item.receives_shadows ? 1 : 0);
    glUniformMatrix4fv(uniforms.model, 1, GL_FALSE, glm::value_ptr(item.model));
    // Normals need the inverse transpose to stay perpendicular under uneven scale. For a scale of
    // (2, 1, 1) it scales normals by (0.5, 1, 1). A model matrix with a zero scale has no inverse.
    const glm::mat3 normal_matrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix3fv(uniforms.normal_matrix, 1, GL_FALSE, glm::value_ptr(normal_matrix));
    draw_mesh(*mesh, item, frame);
  }
  glBindVertexArray(0);
}

// Sends a material's values, textures and culling to the program, which must already be in use
// because glUniform acts on the current one. Standard and extended materials take the first
// branch; custom ones use locations looked up by name.
void Renderer::bind_material(GpuProgram& program, uint32_t slot, const FrameMaterial& material,
                             const RenderAssets& assets) {
  if (material.kind != MaterialKind::Custom) {
    const StandardMaterial& standard = material.standard;
    const ProgramUniforms& uniforms = program.uniforms();
    glUniform4fv(uniforms.base_color, 1, glm::value_ptr(standard.base_color));
    glUniform3fv(uniforms.emissive, 1, glm::value_ptr(standard.emissive));
    glUniform1f(uniforms.metallic, standard.metallic);
    glUniform1f(uniforms.roughness, standard.perceptual_roughness);
    glUniform1f(uniforms.reflectance, standard.reflectance);
    glUniform1i(uniforms.alpha_mode, static_cast<int>(standard.alpha_mode));
    glUniform1f(uniforms.alpha_cutoff, standard.alpha_cutoff);
    glUniform1i(uniforms.unlit, standard.unlit ? 1 : 0);
    glUniform1i(uniforms.fog_enabled, standard.fog_enabled ? 1 : 0);
    glActiveTexture(GL_TEXTURE0 + BASE_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, images_.texture(assets.images, standard.base_color_texture));
    set_cull(standard.cull_mode, standard.double_sided);
    return;
  }
  const CustomMaterial& custom = material.custom;
  // The locations run parallel to the material's own lists: entry i belongs to uniform or texture
  // i.
  const MaterialLocations& locations = program.material_locations(slot, material);
  for (std::size_t i = 0; i < custom.uniforms.size(); ++i)
    set_uniform(locations.uniforms[i], custom.uniforms[i].value);
  // Textures beyond the available units are left out.
  const std::size_t textures = std::min<std::size_t>(custom.textures.size(), MATERIAL_TEXTURE_UNITS);
  for (std::size_t i = 0; i < textures; ++i) {
    const auto unit = static_cast<GLint>(FIRST_MATERIAL_TEXTURE_UNIT + i);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, images_.texture(assets.images, custom.textures[i].image));
    // A sampler the shader does not use has a negative location; its texture is still bound, but
    // no unit number is sent.
    if (locations.textures[i] >= 0) glUniform1i(locations.textures[i], unit);
  }
  set_cull(custom.cull_mode, false);
}

// A buffer written while earlier draws still read it makes a software GPU finish them first: each
// write re-specifies the store, so the driver hands out fresh memory instead of waiting.
void Renderer::upload_view_block(const ViewBlock& block) {
  glBindBuffer(GL_UNIFORM_BUFFER, view_block_.get());
  glBufferData(GL_UNIFORM_BUFFER, sizeof(ViewBlock), &block, GL_STREAM_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, view_block_.get());
}

// Every skinned draw's joints in one upload per frame, each list at an offset the GL accepts for a
// block binding; the store has room for a full block after the last list.
void Renderer::upload_joints(const RenderFrame& frame) {
  if (frame.joint_matrices.empty()) return;
  GLint alignment = 256;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  // At least 16, and stored because the offsets below depend on it.
  joint_alignment_ = static_cast<std::size_t>(std::max(alignment, 16));
  // The alignment in whole matrices, rounded up: 256 bytes give 4 matrices of 64 bytes, and 16
  // bytes give 1.
  const std::size_t stride_mats = (joint_alignment_ + sizeof(glm::mat4) - 1) / sizeof(glm::mat4);
  joint_upload_.clear();
  joint_offsets_.assign(frame.draws.size(), 0);
  for (std::size_t i = 0; i < frame.draws.size(); ++i) {
    const DrawItem& item = frame.draws[i];
    if (item.joint_count == 0) continue;
    // Rounds up to the next permitted start. With 30 matrices stored and a stride of 4, the list
    // starts at 32, which is byte 2048; the gap is filled with identity matrices.
    const std::size_t start = (joint_upload_.size() + stride_mats - 1) / stride_mats * stride_mats;
    joint_upload_.resize(start, glm::mat4(1.0f));
    joint_offsets_[i] = start * sizeof(glm::mat4);
    // A longer list is cut at 256, the most that one block binding covers.
    const std::size_t count = std::min<std::size_t>(item.joint_count, MAX_JOINTS);
    joint_upload_.insert(
        joint_upload_.end(), frame.joint_matrices.begin() + item.joint_offset,
        frame.joint_matrices.begin() + item.joint_offset + static_cast<std::ptrdiff_t>(count));
  }
  // Each draw binds a full 256-matrix range even for a short list. Without this tail, the range of
  // the last list would run past the end of the buffer.
  joint_upload_.resize(joint_upload_.size() + MAX_JOINTS, glm::mat4(1.0f));
  glBindBuffer(GL_UNIFORM_BUFFER, joint_block_.get());
  glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(joint_upload_.size() * sizeof(glm::mat4)),
               joint_upload_.data(), GL_STREAM_DRAW);
}

GLintptr Renderer::joint_byte_offset(const DrawItem& item, const RenderFrame& frame) const {
  const auto index = static_cast<std::size_t>(&item - frame.draws.data());
  return index < joint_offsets_.size() ? static_cast<GLintptr>(joint_offsets_[index]) : 0;
}

// Expects the caller to have bound the program and set its model matrix. A skinned item points
// binding 1 at its own part of the joint buffer, while a plain item leaves that binding alone.
void Renderer::draw_mesh(const GpuMesh& mesh, const DrawItem& item, const RenderFrame& frame) {
  if (item.joint_count > 0) {
    glBindBufferRange(GL_UNIFORM_BUFFER, 1, joint_block_.get(), joint_byte_offset(item, frame),
                      static_cast<GLsizeiptr>(sizeof(glm::mat4) * MAX_JOINTS));
  }
  glBindVertexArray(mesh.vertex_array.get());
  // An index type of 0 marks a mesh without indices. Otherwise the null pointer means offset 0 in
  // the index buffer recorded by the vertex array.
  if (mesh.index_type != 0) {
    glDrawElements(GL_TRIANGLES, mesh.count, mesh.index_type, nullptr);
  } else {
    glDrawArrays(GL_TRIANGLES, 0, mesh.count);
  }
}

void Renderer::draw_skybox(const RenderAssets& assets, const ViewPlan& view, bool flipped) {
  const GLuint cube = images_.cube(assets.images, view.skybox->image);
  // Without a usable cube map or program the background stays as it was cleared.
  if (cube == 0 || !skybox_program_.get()) return;
  glm::mat4 rotation_only = view.view;
  // Removing the translation keeps the sky centred on the camera, so moving brings no part of it
  // closer.
  rotation_only[3] = glm::vec4(0, 0, 0, 1);
  const glm::mat4 sky_rotation = glm::mat4_cast(glm::inverse(view.skybox->rotation));
  const glm::mat4 flip =
      flipped ? glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f)) : glm::mat4(1.0f);
  // Runs the projection backwards, from clip position to view direction to the sky's own axes. The
  // flip must match the one used for the scene, or the sky would be upside down in image views.
  const glm::mat4 sky_from_clip = sky_rotation * glm::inverse(flip * view.projection * rotation_only);
  glUseProgram(skybox_program_.get());
  glUniformMatrix4fv(skybox_program_.uniforms().sky_from_clip, 1, GL_FALSE, glm::value_ptr(sky_from_clip));
  glUniform1f(skybox_program_.uniforms().sky_brightness, view.skybox->brightness);
  glActiveTexture(GL_TEXTURE0 + SKY_TEXTURE_UNIT);
  glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
  // The sky must not write depth, or it could hide the transparent items and lines that follow.
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(empty_vertex_array_.get());
  // Three vertices without attributes: the vertex shader has to derive positions from the vertex
  // index.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

// Uses the view block and blending already set by render_view. Vertices are taken in pairs, one
// pair per segment, and an odd last vertex is ignored by GL.
void Renderer::draw_lines(const RenderFrame& frame) {
  const auto& lines = frame.debug_lines;
  if (lines.empty() || !lines_program_.get()) return;
  glBindBuffer(GL_ARRAY_BUFFER, lines_buffer_.get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(DebugLines::Vertex)),
               lines.data(), GL_STREAM_DRAW);
  glUseProgram(lines_program_.get());
  glBindVertexArray(lines_vertex_array_.get());
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
  glBindVertexArray(0);
}

// Reads the window once and hands the pixels to one background task per requested path, so
// encoding does not hold up the frame. A window of zero size, such as a minimised one, produces
// nothing.
void Renderer::capture_screenshots(const RenderFrame& frame) {
  const glm::uvec2 window_size = frame.window_size;
  if (frame.screenshots.empty() || window_size.x == 0 || window_size.y == 0) return;
  const auto width = static_cast<std::size_t>(window_size.x);
  const auto height = static_cast<std::size_t>(window_size.y);
  std::vector<uint8_t> pixels(width * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows are read without padding, matching the width * height * 4 buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_RGBA, GL_UNSIGNED_BYTE,
               pixels.data());
  // The tasks share one read-only copy of the pixels, which lives until the last of them ends.
  // Each builds its own flipped image.
  auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(pixels));
  // The frame's counter lets its owner see how many writes are pending; a private one stands in
  // when none is given.
  auto count =
      frame.screenshots_in_flight ? frame.screenshots_in_flight : std::make_shared<std::atomic<uint32_t>>(0);
  for (const std::string& request : frame.screenshots) {
    // Raised before the task starts, so the counter cannot read zero while this write is still
    // waiting to run.
    count->fetch_add(1, std::memory_order_acq_rel);
    screenshot_writes_.push_back(
        std::async(std::launch::async, [shared, count, width, height, path = request] {
          // GL reads bottom row first; a PNG starts at the top. Opaque, whatever alpha the frame left.
          std::vector<uint8_t> image(width * height * 4);
          // For a height of 3, output row 0 comes from source row 2, row 1 from row 1 and row 2
          // from row 0.
          for (std::size_t row = 0; row < height; ++row) {
            std::copy_n(shared->data() + (height - 1 - row) * width * 4, width * 4,
                        image.data() + row * width * 4);
          }
          for (std::size_t i = 3; i < image.size(); i += 4)
            image[i] = 255;
          const int ok = stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4,
                                        image.data(), static_cast<int>(width * 4));
          if (!ok) {
            log::errorf("engine::render", "screenshot not written to {}", path);
          } else {
            log::infof("engine::render", "screenshot written to {}", path);
          }
          // Lowered after the file is written or has failed, so an observer that sees the count
          // drop knows the attempt is over.
          count->fetch_sub(1, std::memory_order_acq_rel);
        }));
  }
}

}  // namespace engine
