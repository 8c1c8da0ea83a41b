#pragma once

#include "engine/app/app.hpp"

namespace engine {

// Draws the frames with OpenGL 3.3 once a `GlSurface` exists: sets the `RenderBackend` of the render plugin
// and registers the UI's pass. The GL window plugin adds it; adding it again changes nothing.
void add_gl_rendering(App& app);

}  // namespace engine
