#pragma once

#include <string>
#include <string_view>

namespace engine::render_shaders {

// GLSL 330 core sources of the renderer's own programs. A material's stage is assembled as
// `version_line + stage define + prelude (+ standard material block) + body`.
extern const std::string_view version_line;
extern const std::string_view prelude;
extern const std::string_view standard_material_block;
extern const std::string_view standard_vertex;
extern const std::string_view standard_fragment;
extern const std::string_view shadow_vertex;
extern const std::string_view empty_fragment;
extern const std::string_view skybox_vertex;
extern const std::string_view skybox_fragment;
extern const std::string_view lines_vertex;
extern const std::string_view lines_fragment;

enum class Stage { Vertex, Fragment };

// Puts a stage together from its parts; `alpha_mask` builds the masked variant of the standard
// material (the one that discards), `skinned` the variant whose vertices follow their joints.
std::string assemble(Stage stage, bool standard_material, std::string_view body, bool alpha_mask = false,
                     bool skinned = false);

}  // namespace engine::render_shaders
