#include <vector>

#include "engine/log/event.hpp"
#include "engine/render/gpu_resources.hpp"

namespace engine {

namespace {

struct CompiledShader {
  GLuint name = 0;
  ~CompiledShader() {
    if (name != 0) glDeleteShader(name);
  }
};

std::string info_log(GLuint object, bool program) {
  GLint length = 0;
  program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
          : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::string text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
  program ? glGetProgramInfoLog(object, length, nullptr, text.data())
          : glGetShaderInfoLog(object, length, nullptr, text.data());
  return text.c_str();
}

bool compile(CompiledShader& shader, GLenum stage, const std::string& source, const std::string& label) {
  shader.name = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader.name, 1, &text, nullptr);
  glCompileShader(shader.name);
  GLint ok = 0;
  glGetShaderiv(shader.name, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    log::errorf("engine::render", "shader {} ({} stage) does not compile: {}", label,
                stage == GL_VERTEX_SHADER ? "vertex" : "fragment", info_log(shader.name, false));
  }
  return ok != 0;
}

}  // namespace

GlProgram build_program(const std::string& label, const std::string& vertex_source,
                        const std::string& fragment_source) {
  CompiledShader vertex;
  CompiledShader fragment;
  if (!compile(vertex, GL_VERTEX_SHADER, vertex_source, label) ||
      !compile(fragment, GL_FRAGMENT_SHADER, fragment_source, label)) {
    return GlProgram();
  }
  GlProgram program(glCreateProgram());
  glAttachShader(program.get(), vertex.name);
  glAttachShader(program.get(), fragment.name);
  glLinkProgram(program.get());
  GLint ok = 0;
  glGetProgramiv(program.get(), GL_LINK_STATUS, &ok);
  if (!ok) {
    log::errorf("engine::render", "shader {} does not link: {}", label, info_log(program.get(), true));
    return GlProgram();
  }
  // The shared blocks and the fixed texture units.
  if (const GLuint view = glGetUniformBlockIndex(program.get(), "View"); view != GL_INVALID_INDEX) {
    glUniformBlockBinding(program.get(), view, 0);
  }
  if (const GLuint joints = glGetUniformBlockIndex(program.get(), "Joints"); joints != GL_INVALID_INDEX) {
    glUniformBlockBinding(program.get(), joints, 1);
  }
  glUseProgram(program.get());
  if (const GLint base = glGetUniformLocation(program.get(), "u_base_texture"); base >= 0)
    glUniform1i(base, 0);
  if (const GLint shadow = glGetUniformLocation(program.get(), "u_shadow_map"); shadow >= 0)
    glUniform1i(shadow, 7);
  if (const GLint sky = glGetUniformLocation(program.get(), "u_sky"); sky >= 0) glUniform1i(sky, 6);
  glUseProgram(0);
  return program;
}

GpuProgram::GpuProgram(GlProgram program) : program_(std::move(program)) {}

GLint GpuProgram::location(const std::string& name) {
  const auto found = locations_.find(name);
  if (found != locations_.end()) return found->second;
  const GLint location = program_ ? glGetUniformLocation(program_.get(), name.c_str()) : -1;
  locations_.emplace(name, location);
  return location;
}

}  // namespace engine
