#include <epoxy/gl.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/gl_objects.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/overlay.hpp"
#include "engine/ui/world_text.hpp"

namespace engine {
namespace {

constexpr const char* vertex_source = R"(#version 330 core
layout(location = 0) in vec3 in_position;
layout(location = 1) in vec2 in_uv;
layout(location = 2) in vec4 in_color;
uniform mat4 clip_from_world;
out vec2 uv;
flat out vec4 color;
void main() {
  uv = in_uv;
  color = in_color;
  gl_Position = clip_from_world * vec4(in_position, 1.0);
}
)";

// The views hold sRGB values, as the label colours are given; the atlas carries coverage in alpha.
constexpr const char* fragment_source = R"(#version 330 core
in vec2 uv;
flat in vec4 color;
uniform sampler2D atlas;
out vec4 frag;
void main() {
  float alpha = color.a * texture(atlas, uv).a;
  if (alpha <= 0.0) discard;
  frag = vec4(color.rgb, alpha);
}
)";

struct Vertex {
  float position[3];
  float uv[2];
  float color[4];
};

// The frame's labels as the drawing gets them: a copy taken only when the list was built anew.
struct WorldTextInput {
  WorldTextDrawList list;
  std::optional<Tick> built;
};

// The labels' GL objects; made on first use with the context current, deleted while it still is.
class WorldTextGl {
 public:
  explicit WorldTextGl(std::shared_ptr<const void> context_owner)
      : context_owner_(std::move(context_owner)),
        program_(build_program("world_text", vertex_source, fragment_source)),
        vao_(make_vertex_array()),
        vbo_(make_buffer()),
        ebo_(make_buffer()) {
    clip_uniform_ = glGetUniformLocation(program_.get(), "clip_from_world");
    atlas_uniform_ = glGetUniformLocation(program_.get(), "atlas");
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    float_attributes(
        sizeof(Vertex),
        {{0, 3, offsetof(Vertex, position)}, {1, 2, offsetof(Vertex, uv)}, {2, 4, offsetof(Vertex, color)}});
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_.get());
    glBindVertexArray(0);
  }

  void draw(const WorldTextInput& input, const ViewDrawContext& context) {
    const WorldTextDrawList& list = input.list;
    if (list.quads.empty() || !program_) return;
    const uint32_t texture = context.textures.texture(list.atlas);
    if (texture == 0) return;
    // The same glyphs go to every view, and stay until the list is built anew: uploaded once.
    if (uploaded_ != input.built) {
      upload(list);
      uploaded_ = input.built;
    }

    GLint program = 0;
    GLint vao = 0;
    GLint bound = 0;
    GLint active = 0;
    GLboolean depth_writes = GL_TRUE;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_writes);

    // Tested against the scene, but not written: overlapping labels blend instead of cutting holes.
    glDepthMask(GL_FALSE);
    glUseProgram(program_.get());
    const glm::mat4 clip_from_world = context.projection * context.view;
    glUniformMatrix4fv(clip_uniform_, 1, GL_FALSE, &clip_from_world[0][0]);
    glUniform1i(atlas_uniform_, 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(vao_.get());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(list.quads.size() * 6), GL_UNSIGNED_INT, nullptr);

    glBindVertexArray(static_cast<GLuint>(vao));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glActiveTexture(static_cast<GLenum>(active));
    glUseProgram(static_cast<GLuint>(program));
    glDepthMask(depth_writes);
  }

 private:
  void upload(const WorldTextDrawList& list) {
    vertices_.clear();
    indices_.clear();
    for (const WorldTextQuad& quad : list.quads) {
      const auto base = static_cast<uint32_t>(vertices_.size());
      const std::array<glm::vec2, 4> uvs{glm::vec2{quad.uv_min.x, quad.uv_max.y}, quad.uv_max,
                                         glm::vec2{quad.uv_max.x, quad.uv_min.y}, quad.uv_min};
      for (std::size_t i = 0; i < 4; ++i) {
        vertices_.push_back({{quad.corners[i].x, quad.corners[i].y, quad.corners[i].z},
                             {uvs[i].x, uvs[i].y},
                             {quad.color.r, quad.color.g, quad.color.b, quad.color.a}});
      }
      for (const uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
        indices_.push_back(base + i);
    }
    glBindVertexArray(vao_.get());
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)),
                 indices_.data(), GL_STREAM_DRAW);
    glBindVertexArray(0);
  }

  // First, so that it goes last: the GL objects are deleted while the context still exists.
  std::shared_ptr<const void> context_owner_;
  GlProgram program_;
  GlVertexArray vao_;
  GlBuffer vbo_;
  GlBuffer ebo_;
  GLint clip_uniform_ = -1;
  GLint atlas_uniform_ = -1;
  std::optional<Tick> uploaded_;
  std::vector<Vertex> vertices_;
  std::vector<uint32_t> indices_;
};

// The labels' GL objects, made on the first frame that draws them, when the context is current.
struct WorldTextGlState {
  std::unique_ptr<WorldTextGl> renderer;
};

void extract_world_text(const World& world, WorldTextInput& input) {
  const WorldTextDrawList* list = world.resource<WorldTextDrawList>();
  const auto ticks = world.resource_ticks<WorldTextDrawList>();
  if (!list || !ticks) {
    input.list.quads.clear();
    input.built.reset();
    return;
  }
  if (input.built == ticks->changed) return;
  input.list.quads.assign(list->quads.begin(), list->quads.end());
  input.list.atlas = list->atlas;
  input.built = ticks->changed;
}

}  // namespace

void add_world_text_gl_pass(App& app) {
  auto state = std::make_shared<WorldTextGlState>();
  app.init_resource<RenderHooks>();
  app.world().resource_mut<RenderHooks>()->add_world_hook<WorldTextInput>(
      "world_text", &extract_world_text,
      [state](const WorldTextInput& input, const ViewDrawContext& context) {
        if (!state->renderer) state->renderer = std::make_unique<WorldTextGl>(context.context_owner);
        state->renderer->draw(input, context);
      });
}

}  // namespace engine
