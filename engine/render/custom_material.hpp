#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string>
#include <variant>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/image/image.hpp"
#include "engine/scene/material.hpp"
#include "engine/shader/shader.hpp"

namespace engine {

using UniformValue = std::variant<float, glm::vec2, glm::vec3, glm::vec4, glm::mat4, int>;

struct MaterialUniform {
  std::string name;  // the GLSL uniform's name
  UniformValue value;
};

struct MaterialTexture {
  std::string name;  // the GLSL sampler2D's name
  Handle<Image> image;
};

// A material with a shader file of its own. The file holds both stages: it is compiled once with
// `VERTEX` and once with `FRAGMENT` defined, after the renderer's prelude (the view, lights, fog and
// the standard vertex inputs; see the shader notes in the render README). Uniform values and textures
// are bound by their GLSL names, found once per program and name.
struct CustomMaterial {
  Handle<Shader> shader;
  std::vector<MaterialUniform> uniforms;
  std::vector<MaterialTexture> textures;
  AlphaMode alpha_mode = AlphaMode::Opaque;
  CullMode cull_mode = CullMode::Back;
  bool casts_shadows = true;
};

// The standard material with its fragment stage replaced by a shader file; the vertex stage, the
// shadow pass and every binding of the standard material stay. The fragment file sees the standard
// material's uniforms and the lighting functions of the prelude.
struct ExtendedMaterial {
  StandardMaterial base;
  Handle<Shader> fragment_shader;
};

}  // namespace engine
