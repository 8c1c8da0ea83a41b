/*
 * Draws the frame's UI quads over the window with one shader program. Two callbacks are
 * registered: the first copies the draw list out of the world, the second draws from that copy
 * without touching the world. Each draw turns every quad into four vertices and six indices, saves
 * the GL state it is about to change, uploads both arrays, issues the batches in list order and
 * puts the state back. With the depth test off, that order alone decides what lies on top.
 */
#include "engine/ui/ui_gl.hpp"

#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/gl_objects.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/overlay.hpp"
#include "engine/ui/draw_list.hpp"

namespace engine {
namespace {

// Positions come in physical pixels with y down, while clip space has y up, hence the negated y:
// in an 800 x 600 viewport (200, 150) becomes (-0.5, 0.5). `kind` travels as a float, and adding
// 0.5 before the cast keeps a value slightly below a whole number from being cut to the one
// beneath it.
constexpr const char* vertex_source = R"(#version 330 core
layout(location = 0) in vec2 in_position;
layout(location = 1) in vec2 in_uv;
layout(location = 2) in vec4 in_color;
layout(location = 3) in vec4 in_border_color;
layout(location = 4) in vec4 in_rect;
layout(location = 5) in vec4 in_border;
layout(location = 6) in vec4 in_radius;
layout(location = 7) in vec4 in_clip;
layout(location = 8) in float in_kind;
uniform vec2 viewport;
out vec2 position;
out vec2 uv;
flat out vec4 color;
flat out vec4 border_color;
flat out vec4 rect;
flat out vec4 border;
flat out vec4 radius;
flat out vec4 clip;
flat out int kind;
void main() {
  position = in_position;
  uv = in_uv;
  color = in_color;
  border_color = in_border_color;
  rect = in_rect;
  border = in_border;
  radius = in_radius;
  clip = in_clip;
  kind = int(in_kind + 0.5);
  vec2 ndc = in_position / viewport * 2.0 - 1.0;
  gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// Colours stay in sRGB from input to framebuffer, as UI colours are given; output is premultiplied.
constexpr const char* fragment_source = R"(#version 330 core
in vec2 position;
in vec2 uv;
flat in vec4 color;
flat in vec4 border_color;
flat in vec4 rect;
flat in vec4 border;
flat in vec4 radius;
flat in vec4 clip;
flat in int kind;
uniform sampler2D picture;
// Set when the picture's texture decodes sRGB to linear on sampling; the pass works on sRGB values.
uniform bool encode_srgb;
out vec4 frag;

vec3 srgb_from_linear(vec3 c) {
  return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}

float corner_radius(vec2 from_center, vec4 r) {
  if (from_center.x < 0.0) return from_center.y < 0.0 ? r.x : r.w;
  return from_center.y < 0.0 ? r.y : r.z;
}
float rounded_box(vec2 p, vec2 lo, vec2 hi, vec4 r) {
  vec2 center = (lo + hi) * 0.5;
  vec2 half_size = (hi - lo) * 0.5;
  vec2 q = p - center;
  float rr = min(corner_radius(q, r), min(half_size.x, half_size.y));
  vec2 d = abs(q) - half_size + vec2(rr);
  return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - rr;
}
void main() {
  if (position.x < clip.x || position.y < clip.y || position.x >= clip.z || position.y >= clip.w) discard;
  vec4 c;
  if (kind == 1) {
    c = vec4(color.rgb, color.a * texture(picture, uv).a);
  } else if (kind == 2) {
    vec4 sampled = texture(picture, uv);
    if (encode_srgb) sampled.rgb = srgb_from_linear(sampled.rgb);
    c = sampled * color;
  } else {
    float outer = clamp(0.5 - rounded_box(position, rect.xy, rect.zw, radius), 0.0, 1.0);
    vec2 inner_lo = rect.xy + vec2(border.x, border.z);
    vec2 inner_hi = rect.zw - vec2(border.y, border.w);
    float widest = max(max(border.x, border.y), max(border.z, border.w));
    vec4 inner_radius = max(radius - vec4(widest), vec4(0.0));
    float inside = widest > 0.0 ? clamp(0.5 - rounded_box(position, inner_lo, inner_hi, inner_radius), 0.0, 1.0) : 1.0;
    vec4 fill = vec4(color.rgb * color.a, color.a);
    vec4 edge = vec4(border_color.rgb * border_color.a, border_color.a);
    vec4 mixed = mix(edge, fill, inside);
    frag = mixed * outer;
    return;
  }
  frag = vec4(c.rgb * c.a, c.a);
}
)";

// Tightly packed floats, 29 in all or 116 bytes. Field sizes must agree with the attribute table
// in the constructor and the locations in the vertex shader. Everything but `position` and `uv` is
// read as `flat`, so a quad's four vertices have to carry equal values there.
struct Vertex {
  float position[2];
  float uv[2];
  float color[4];
  float border_color[4];
  // Min corner in the first two floats, max corner in the last two. The shader measures its
  // distance to the rounded edge from this, not from the interpolated corners.
  float rect[4];
  // Widths in the order left, right, top, bottom, as the shader's inner box reads them.
  float border[4];
  // Top-left, top-right, bottom-right, bottom-left. The shader caps each at half the box's shorter
  // side, and rounds the inner edge by the radius less the widest border, at least 0: a radius of
  // 8 with a border of 2 gives 6 inside.
  float radius[4];
  // Min corner, then max corner. Fragments on the min edges are kept and those on the max edges
  // are dropped, so two clips sharing an edge never both cover a pixel.
  float clip[4];
  // 1 takes only alpha from the texture and the colour from the vertex; 2 multiplies the whole
  // texel by the colour; other values draw a box with border and ignore the texture.
  float kind;
};

// The pass's GL objects; made on first use with the context current, deleted while it still is.
class UiGlRenderer {
 public:
  explicit UiGlRenderer(std::shared_ptr<const void> context_owner)
      : context_owner_(std::move(context_owner)),
        program_(build_program("ui", vertex_source, fragment_source)),
        vao_(make_vertex_array()),
        vbo_(make_buffer()),
        ebo_(make_buffer()) {
    viewport_uniform_ = glGetUniformLocation(program_.get(), "viewport");
    picture_uniform_ = glGetUniformLocation(program_.get(), "picture");
    encode_uniform_ = glGetUniformLocation(program_.get(), "encode_srgb");
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    // The vertex array records the buffer bound to `GL_ARRAY_BUFFER` at this moment together with
    // the offsets, so `vbo_` has to be bound first.
    float_attributes(sizeof(Vertex), {{0, 2, offsetof(Vertex, position)},
                                      {1, 2, offsetof(Vertex, uv)},
                                      {2, 4, offsetof(Vertex, color)},
                                      {3, 4, offsetof(Vertex, border_color)},
                                      {4, 4, offsetof(Vertex, rect)},
                                      {5, 4, offsetof(Vertex, border)},
                                      {6, 4, offsetof(Vertex, radius)},
                                      {7, 4, offsetof(Vertex, clip)},
                                      {8, 1, offsetof(Vertex, kind)}});
    // The index buffer binding is part of the vertex array's state, so it is made while `vao_` is
    // bound and is not undone before the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_.get());
    glBindVertexArray(0);
  }

  void draw(const UiDrawList& list, const OverlayContext& context) {
    if (list.quads.empty() || !program_) return;
    // The renderer owns every image's texture (loaded ones and cameras' targets alike).
    const uint32_t white = context.textures.texture(Handle<Image>{});
    fill_vertices(list);

    // Has to come before the first state change below. It leaves texture unit 0 active.
    const SavedState saved = SavedState::take();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    // The shader already writes sRGB values; with this enabled, an sRGB framebuffer would encode
    // them a second time.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_BLEND);
    // The source factor is one because the shader has already multiplied colour by alpha.
    // Half-transparent white arrives as 0.5 and over black stays 0.5; a factor of source alpha
    // would darken it to 0.25.
    glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, static_cast<GLsizei>(context.physical_size.x),
               static_cast<GLsizei>(context.physical_size.y));
    glUseProgram(program_.get());
    glUniform2f(viewport_uniform_, static_cast<float>(context.physical_size.x),
                static_cast<float>(context.physical_size.y));
    glUniform1i(picture_uniform_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    // This target resolves through the bound vertex array, so `vao_` must be bound by now for the
    // data to land in `ebo_`.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    for (const UiBatch& batch : list.batches) {
      const uint32_t texture = batch.texture.is_null() ? white : context.textures.texture(batch.texture);
      // A batch whose texture is not available is left out for this frame; the others are still
      // drawn.
      if (texture == 0) continue;
      glUniform1i(encode_uniform_, !batch.texture.is_null() && context.textures.decodes_srgb(batch.texture));
      glBindTexture(GL_TEXTURE_2D, texture);
      // `first` and `count` are in quads, the offset in bytes: a batch starting at quad 10 begins
      // at 10 * 6 * 4 = 240.
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(std::size_t{batch.first} * 6 * sizeof(uint32_t)));
    }
    glBindVertexArray(0);
    saved.restore();
  }

 private:
  // The GL state the pass changes and hands back, so that whatever draws next finds its own
  // settings.
  struct SavedState {
    GLboolean depth, cull, scissor, srgb, blend;
    GLint program, vao, texture, active, src_rgb, dst_rgb, src_alpha, dst_alpha;
    GLint viewport[4];
    static SavedState take() {
      SavedState s{};
      s.depth = glIsEnabled(GL_DEPTH_TEST);
      s.cull = glIsEnabled(GL_CULL_FACE);
      s.scissor = glIsEnabled(GL_SCISSOR_TEST);
      s.srgb = glIsEnabled(GL_FRAMEBUFFER_SRGB);
      s.blend = glIsEnabled(GL_BLEND);
      glGetIntegerv(GL_CURRENT_PROGRAM, &s.program);
      glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &s.vao);
      // The active unit is read before switching to unit 0, or the caller's choice would be lost.
      // The 2D binding is kept per unit, so it is read after the switch.
      glGetIntegerv(GL_ACTIVE_TEXTURE, &s.active);
      glActiveTexture(GL_TEXTURE0);
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
      glGetIntegerv(GL_BLEND_SRC_RGB, &s.src_rgb);
      glGetIntegerv(GL_BLEND_DST_RGB, &s.dst_rgb);
      glGetIntegerv(GL_BLEND_SRC_ALPHA, &s.src_alpha);
      glGetIntegerv(GL_BLEND_DST_ALPHA, &s.dst_alpha);
      glGetIntegerv(GL_VIEWPORT, s.viewport);
      return s;
    }
    void restore() const {
      const auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
      set(GL_DEPTH_TEST, depth);
      set(GL_CULL_FACE, cull);
      set(GL_SCISSOR_TEST, scissor);
      set(GL_FRAMEBUFFER_SRGB, srgb);
      set(GL_BLEND, blend);
      glBlendFuncSeparate(static_cast<GLenum>(src_rgb), static_cast<GLenum>(dst_rgb),
                          static_cast<GLenum>(src_alpha), static_cast<GLenum>(dst_alpha));
      glUseProgram(static_cast<GLuint>(program));
      glBindVertexArray(static_cast<GLuint>(vao));
      // Mirrors `take`: the texture goes back to unit 0, which the pass left active, and only then
      // is the caller's unit selected.
      glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
      glActiveTexture(static_cast<GLenum>(active));
      glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }
  };

  // Rebuilds both arrays in quad order, which the batches' ranges rely on. Clearing keeps the
  // capacity, so frames of similar size need no new allocation.
  void fill_vertices(const UiDrawList& list) {
    vertices_.clear();
    indices_.clear();
    vertices_.reserve(list.quads.size() * 4);
    indices_.reserve(list.quads.size() * 6);
    for (const UiQuad& quad : list.quads) {
      const auto base = static_cast<uint32_t>(vertices_.size());
      Vertex v{};
      const auto copy4 = [](float* out, glm::vec4 in) {
        out[0] = in.x, out[1] = in.y, out[2] = in.z, out[3] = in.w;
      };
      copy4(v.color, quad.color);
      copy4(v.border_color, quad.border_color);
      copy4(v.rect, {quad.rect.min, quad.rect.max});
      copy4(v.border, quad.border);
      copy4(v.radius, quad.radius);
      copy4(v.clip, {quad.clip.min, quad.clip.max});
      v.kind = static_cast<float>(quad.kind);
      // Top-left, top-right, bottom-right, bottom-left; `uvs` must follow the same order or the
      // picture would be twisted.
      const std::array<glm::vec2, 4> corners{quad.rect.min, glm::vec2{quad.rect.max.x, quad.rect.min.y},
                                             quad.rect.max, glm::vec2{quad.rect.min.x, quad.rect.max.y}};
      const std::array<glm::vec2, 4> uvs{quad.uv_min, glm::vec2{quad.uv_max.x, quad.uv_min.y}, quad.uv_max,
                                         glm::vec2{quad.uv_min.x, quad.uv_max.y}};
      for (std::size_t i = 0; i < 4; ++i) {
        v.position[0] = corners[i].x;
        v.position[1] = corners[i].y;
        v.uv[0] = uvs[i].x;
        v.uv[1] = uvs[i].y;
        vertices_.push_back(v);
      }
      // Two triangles sharing the diagonal from corner 0 to corner 2. The second quad has base 4
      // and gives 4, 5, 6, 4, 6, 7.
      for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices_.push_back(base + i);
    }
  }

  // First, so that it goes last: the GL objects are deleted while the context still exists.
  std::shared_ptr<const void> context_owner_;
  GlProgram program_;
  GlVertexArray vao_;
  GlBuffer vbo_;
  GlBuffer ebo_;
  // GL silently ignores a uniform set at location -1.
  GLint viewport_uniform_ = -1;
  GLint picture_uniform_ = -1;
  GLint encode_uniform_ = -1;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
};

// The pass's GL objects, made on its first frame, when the context is current.
struct UiGlState {
  std::unique_ptr<UiGlRenderer> renderer;
};

}  // namespace

void add_ui_gl_pass(App& app) {
  // Held by the drawing callback through a shared pointer, so copies of the callback use one
  // renderer and it lives as long as they do.
  auto state = std::make_shared<UiGlState>();
  app.init_resource<RenderHooks>();
  app.world().resource_mut<RenderHooks>()->add_overlay<UiDrawList>(
      UI_OVERLAY_ORDER, "ui",
      [](const World& world, UiDrawList& input) {
        const UiDrawList* list = world.resource<UiDrawList>();
        // Without a list the input is emptied, otherwise the quads of an earlier frame would be
        // drawn again.
        if (!list) {
          input.clear();
          return;
        }
        input.quads.assign(list->quads.begin(), list->quads.end());
        input.batches.assign(list->batches.begin(), list->batches.end());
        input.viewport = list->viewport;
      },
      [state](const UiDrawList& list, const OverlayContext& context) {
        if (!state->renderer) state->renderer = std::make_unique<UiGlRenderer>(context.context_owner);
        state->renderer->draw(list, context);
      });
}

}  // namespace engine
