/*
 * Builds GLSL programs and finds where their uniforms live. `build_program` compiles both stages,
 * links them and sets the block bindings and sampler units once, since these stay with the
 * program. `GpuProgram` takes over the result, reads the built-in locations at construction and
 * looks up material uniforms on demand, remembering them by name and by material slot. A failed
 * build gives an empty program, for which lookups by name yield -1.
 */
#include <vector>

#include "engine/log/event.hpp"
#include "engine/render/gl_program.hpp"
#include "engine/render/gpu_resources.hpp"
#include "engine/render/texture_units.hpp"

namespace engine {

namespace {

// Deletes the shader on every way out of `build_program`. After linking this is harmless to the
// program: GL keeps an attached shader until the program lets go of it. A copy would delete the
// same name twice, so it is passed by reference.
struct CompiledShader {
  GLuint name = 0;
  ~CompiledShader() {
    if (name != 0) glDeleteShader(name);
  }
};

// GL's length includes the closing zero and is 0 when there is no log, hence the minimum of one
// byte. Returning through `c_str()` drops the terminator from the string.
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
  // Stops at the first failure, so errors in the fragment stage are not logged until the vertex
  // stage compiles.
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
    // GLSL 3.30 itself has no way to state a binding point in the source, so it is assigned here;
    // the buffer must be bound to the same number.
    glUniformBlockBinding(program.get(), view, 0);
  }
  if (const GLuint joints = glGetUniformBlockIndex(program.get(), "Joints"); joints != GL_INVALID_INDEX) {
    glUniformBlockBinding(program.get(), joints, 1);
  }
  // glUniform1i writes to the program in use, so this one must be current for the loop. Afterwards
  // none is, and the caller has to select a program before drawing.
  glUseProgram(program.get());
  for (const FixedSampler& sampler : FIXED_SAMPLERS) {
    if (const GLint at = glGetUniformLocation(program.get(), sampler.name); at >= 0)
      glUniform1i(at, static_cast<GLint>(sampler.unit));
  }
  glUseProgram(0);
  return program;
}

// A uniform the program lacks, or that the linker dropped as unused, gets location -1, which
// glUniform calls silently ignore.
GpuProgram::GpuProgram(GlProgram program) : program_(std::move(program)) {
  if (!program_) return;
  const auto at = [&](const char* name) { return glGetUniformLocation(program_.get(), name); };
  uniforms_.model = at("u_model");
  uniforms_.normal_matrix = at("u_normal_matrix");
  uniforms_.receives_shadows = at("u_receives_shadows");
  uniforms_.base_color = at("u_base_color");
  uniforms_.emissive = at("u_emissive");
  uniforms_.metallic = at("u_metallic");
  uniforms_.roughness = at("u_roughness");
  uniforms_.reflectance = at("u_reflectance");
  uniforms_.alpha_mode = at("u_alpha_mode");
  uniforms_.alpha_cutoff = at("u_alpha_cutoff");
  uniforms_.unlit = at("u_unlit");
  uniforms_.fog_enabled = at("u_fog_enabled");
  uniforms_.sky_from_clip = at("u_sky_from_clip");
  uniforms_.sky_brightness = at("u_brightness");
}

GLint GpuProgram::named(const std::string& name) {
  const auto found = named_.find(name);
  if (found != named_.end()) return found->second;
  // A miss is stored as -1 too, so an absent name is asked of the driver only once.
  const GLint location = program_ ? glGetUniformLocation(program_.get(), name.c_str()) : -1;
  named_.emplace(name, location);
  return location;
}

// Locations keep the order of the material's own lists, with -1 holding the place of a missing
// name, so entry i belongs to uniform or texture i. Slot 4 grows a list of 2 to 5 entries. Use the
// result before the next call, which may refill the slot.
const MaterialLocations& GpuProgram::material_locations(uint32_t slot, const FrameMaterial& material) {
  if (slot >= by_slot_.size()) by_slot_.resize(slot + 1);
  MaterialLocations& found = by_slot_[slot];
  // The key catches another material taking over the slot, and the revision a change to the same
  // one.
  if (found.key == material.key && found.revision == material.revision) return found;
  found.key = material.key;
  found.revision = material.revision;
  found.uniforms.clear();
  found.textures.clear();
  for (const MaterialUniform& uniform : material.custom.uniforms)
    found.uniforms.push_back(named(uniform.name));
  for (const MaterialTexture& texture : material.custom.textures)
    found.textures.push_back(named(texture.name));
  return found;
}

}  // namespace engine
