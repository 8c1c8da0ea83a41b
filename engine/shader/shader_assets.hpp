#pragma once

#include "engine/app/app.hpp"

namespace engine {

// The shader source asset for the renderer and the custom materials: `AssetStore<Shader>`, its events, and
// the loader of GLSL files with their imports resolved. Adding it again changes nothing.
void add_shader_assets(App& app);

}  // namespace engine
