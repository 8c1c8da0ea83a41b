#pragma once

#include "engine/app/app.hpp"

namespace engine {

// The 3-D renderer, fed from the world in the last schedule (after transforms, before the window
// presents): cameras, lights, meshes with standard, extended and custom materials, shadows, fog, sky
// boxes, image targets, debug lines, the hooks and overlay passes of `RenderHooks`, screenshots
// (`ScreenshotRequest`) and pass timings in the diagnostics store. Without a `GlSurface` (headless)
// it only culls, so `ViewVisibility` is kept (no joint matrices, draw lists or sorting), and forgets
// each frame's debug lines.
class RenderPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

// The system behind the plugin. Exclusive: the renderer's hooks and overlay passes are handed the whole
// world, and the first frame with a surface makes the GL objects.
void render_system(World& world);

}  // namespace engine
