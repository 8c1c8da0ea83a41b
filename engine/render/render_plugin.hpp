#pragma once

#include <glm/vec2.hpp>

#include <optional>

#include "engine/app/app.hpp"
#include "engine/render/pass_times.hpp"
#include "engine/render/render_frame.hpp"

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

// The system behind the plugin: extracts the frame (the only part that reads the world), hands it to
// the backend and records the pass times it gives back. Exclusive: the extraction reads every drawable
// and writes each one's `ViewVisibility`.
void render_system(World& world);

// What draws the frames (a resource), set by the GL library when a GL window is opened (`add_gl_rendering`),
// so that this module and the headless programs need no GL. It gets the world only to find its own GL
// state and the asset stores; the renderer behind it gets the frame and the stores.
struct RenderBackend {
  // The size to draw at in physical pixels; none while nothing can be drawn (no GL surface yet), and the
  // frame is only culled.
  std::optional<glm::uvec2> (*surface_size)(const World& world) = nullptr;
  // Draws an extracted frame (the first frame makes the GL objects); what each pass took.
  const PassTimes* (*draw)(World& world, const RenderFrame& frame) = nullptr;
};

// The frame the render system extracts into, kept so that its storage lasts (a resource).
struct ExtractedFrame {
  RenderFrame frame;
};

}  // namespace engine
