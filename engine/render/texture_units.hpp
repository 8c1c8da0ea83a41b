#pragma once

#include <array>
#include <cstdint>

namespace engine {

// The texture units of the renderer's programs, in one place: what each unit holds and the sampler
// that reads it.
inline constexpr uint32_t BASE_TEXTURE_UNIT = 0;            // u_base_texture
inline constexpr uint32_t FIRST_MATERIAL_TEXTURE_UNIT = 1;  // a custom material's textures, in order
inline constexpr uint32_t MATERIAL_TEXTURE_UNITS = 5;
inline constexpr uint32_t SKY_TEXTURE_UNIT = 6;     // u_sky
inline constexpr uint32_t SHADOW_TEXTURE_UNIT = 7;  // u_shadow_map

struct FixedSampler {
  const char* name;
  uint32_t unit;
};
// The samplers every program built by the renderer finds bound to their unit.
inline constexpr std::array<FixedSampler, 3> FIXED_SAMPLERS{{
    {"u_base_texture", BASE_TEXTURE_UNIT},
    {"u_sky", SKY_TEXTURE_UNIT},
    {"u_shadow_map", SHADOW_TEXTURE_UNIT},
}};

static_assert(FIRST_MATERIAL_TEXTURE_UNIT + MATERIAL_TEXTURE_UNITS <= SKY_TEXTURE_UNIT,
              "material textures stay below the renderer's own units");

}  // namespace engine
