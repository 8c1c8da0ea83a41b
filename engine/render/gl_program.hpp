#pragma once

#include <string>

#include "engine/render/gl_objects.hpp"

namespace engine {

// Compiles and links a GLSL program for drawing beside the renderer (the UI, labels): binds the
// renderer's shared blocks and fixed texture units where the program declares them. On failure logs the
// driver's message with `label` and gives an empty program.
GlProgram build_program(const std::string& label, const std::string& vertex_source,
                        const std::string& fragment_source);

}  // namespace engine
