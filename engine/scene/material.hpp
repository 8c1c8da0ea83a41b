#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/image/image.hpp"

namespace engine {

enum class AlphaMode : uint8_t { Opaque, Mask, Blend };
enum class CullMode : uint8_t { None, Back, Front };

// The physically based material as plain values: a copy is a new material. Colours are linear RGBA.
struct StandardMaterial {
  std::string name;
  glm::vec4 base_color{1.0f};
  Handle<Image> base_color_texture;  // null: none
  float metallic = 0.0f;
  float perceptual_roughness = 0.5f;
  float reflectance = 0.5f;
  glm::vec3 emissive{0.0f};
  AlphaMode alpha_mode = AlphaMode::Opaque;
  float alpha_cutoff = 0.5f;  // for AlphaMode::Mask
  bool unlit = false;
  bool fog_enabled = true;
  CullMode cull_mode = CullMode::Back;
  bool double_sided = false;
};

// sRGB colour components (0..1) to linear ones; alpha is left as it is.
glm::vec4 linear_from_srgb(glm::vec4 srgb);
// The way back, for a colour computed in linear light and shown in an sRGB place (the UI). Values
// above 1 follow the same curve.
glm::vec4 srgb_from_linear(glm::vec4 linear);

// The material an entity draws with; M is `StandardMaterial` or a custom material type.
template <class M>
struct MaterialRef {
  Handle<M> handle;

  friend bool operator==(const MaterialRef&, const MaterialRef&) = default;
};

}  // namespace engine
