#pragma once

#include "engine/app/app.hpp"

namespace engine {

// The 3-D renderer, fed from the world in the last schedule (after transforms, before the window
// presents): cameras, lights, meshes with standard, extended and custom materials, shadows, fog, sky
// boxes, image targets, debug lines, the hooks and overlay passes of `RenderHooks`, screenshots
// (`ScreenshotRequest`) and pass timings in the diagnostics store. Without a `RenderBackend` that draws
// (headless) it only culls, so `ViewVisibility` is kept (no joint matrices, draw lists or sorting), and
// forgets each frame's debug lines.
class RenderPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

// The system behind the plugin. Exclusive: the renderer's hooks and overlay passes are handed the whole
// world, and the first frame with a surface makes the GL objects.
void render_system(World& world);

// What draws the frames (a resource), set by the GL library when a GL window is opened (`add_gl_rendering`),
// so that this module and the headless programs need no GL.
struct RenderBackend {
  // Draws one frame; false while it cannot draw (no GL surface yet), and the frame is only extracted.
  bool (*draw)(World& world) = nullptr;
};

}  // namespace engine
