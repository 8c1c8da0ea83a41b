#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/world.hpp"
#include "engine/image/image.hpp"

namespace engine {

// One line of text standing in the 3-D world, in the UI font: centred on the entity's `WorldTransform`,
// reading along its +X with +Y up and facing its +Z, so that a label turned like a camera faces that
// camera. Drawn in every camera's view and hidden by what stands in front of it. An empty text, or a
// size that is not a positive finite number, draws nothing.
struct WorldText {
  std::string text{};
  float size = 0.5f;      // the font's size in world units
  glm::vec4 color{1.0f};  // sRGB
  friend bool operator==(const WorldText&, const WorldText&) = default;
};

// One glyph in world space: corners bottom-left, bottom-right, top-right, top-left.
struct WorldTextQuad {
  std::array<glm::vec3, 4> corners{};
  glm::vec2 uv_min{0.0f};  // at the top-left corner
  glm::vec2 uv_max{0.0f};
  glm::vec4 color{1.0f};
};

// The frame's world-space glyphs (a resource built after the transforms, drawn inside every view).
struct WorldTextDrawList {
  std::vector<WorldTextQuad> quads{};
  Handle<Image> atlas{};
};

// The pixel size the labels' glyphs are rasterised at, whatever their size in the world.
inline constexpr float WORLD_TEXT_RASTER_SIZE = 48.0f;

// Builds `WorldTextDrawList` from every visible `WorldText` (post-update, after the transforms).
void world_text_system(World& world);

// Registers the system and the drawing inside every camera's view when the renderer runs.
void add_world_text(App& app);
// The GL side: draws the labels in every camera's world pass. Added with the renderer.
void add_world_text_gl_pass(App& app);

}  // namespace engine
