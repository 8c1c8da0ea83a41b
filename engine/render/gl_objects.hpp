#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <initializer_list>
#include <utility>

namespace engine {

// Owns one GL object name; deleting it needs the context that made it to be current.
template <void (*Delete)(GLuint)>
class GlName {
 public:
  GlName() = default;
  explicit GlName(GLuint name) : name_(name) {}
  GlName(GlName&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
  GlName& operator=(GlName&& other) noexcept {
    if (this != &other) {
      reset();
      name_ = std::exchange(other.name_, 0);
    }
    return *this;
  }
  GlName(const GlName&) = delete;
  GlName& operator=(const GlName&) = delete;
  ~GlName() { reset(); }

  GLuint get() const { return name_; }
  explicit operator bool() const { return name_ != 0; }
  void reset() {
    if (name_ != 0) Delete(name_);
    name_ = 0;
  }

 private:
  GLuint name_ = 0;
};

namespace gl_delete {
inline void buffer(GLuint name) {
  glDeleteBuffers(1, &name);
}
inline void vertex_array(GLuint name) {
  glDeleteVertexArrays(1, &name);
}
inline void texture(GLuint name) {
  glDeleteTextures(1, &name);
}
inline void framebuffer(GLuint name) {
  glDeleteFramebuffers(1, &name);
}
inline void renderbuffer(GLuint name) {
  glDeleteRenderbuffers(1, &name);
}
inline void program(GLuint name) {
  glDeleteProgram(name);
}
inline void query(GLuint name) {
  glDeleteQueries(1, &name);
}
}  // namespace gl_delete

using GlBuffer = GlName<gl_delete::buffer>;
using GlVertexArray = GlName<gl_delete::vertex_array>;
using GlTexture = GlName<gl_delete::texture>;
using GlFramebuffer = GlName<gl_delete::framebuffer>;
using GlRenderbuffer = GlName<gl_delete::renderbuffer>;
using GlProgram = GlName<gl_delete::program>;
using GlQuery = GlName<gl_delete::query>;

// `Generate` is the loader's entry point (a function pointer variable, hence the reference).
template <class Name, auto& Generate>
Name generated() {
  GLuint name = 0;
  Generate(1, &name);
  return Name(name);
}
inline GlBuffer make_buffer() {
  return generated<GlBuffer, glGenBuffers>();
}
inline GlVertexArray make_vertex_array() {
  return generated<GlVertexArray, glGenVertexArrays>();
}
inline GlTexture make_texture() {
  return generated<GlTexture, glGenTextures>();
}
inline GlFramebuffer make_framebuffer() {
  return generated<GlFramebuffer, glGenFramebuffers>();
}
inline GlRenderbuffer make_renderbuffer() {
  return generated<GlRenderbuffer, glGenRenderbuffers>();
}
inline GlQuery make_query() {
  return generated<GlQuery, glGenQueries>();
}

// One float attribute of an interleaved vertex: where the shader reads it, how many floats, at which byte.
struct FloatAttribute {
  GLuint location;
  GLint components;
  std::size_t offset;
};

// Describes vertices of `stride` bytes, interleaved floats, for the bound vertex array and array buffer.
inline void float_attributes(std::size_t stride, std::initializer_list<FloatAttribute> attributes) {
  for (const FloatAttribute& a : attributes) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(a.offset));
  }
}

}  // namespace engine
