#pragma once

#include <glm/vec2.hpp>

#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/text_layout.hpp"

namespace engine {

// A text node's lines as the layout placed them (inserted by the layout next to `UiText`): glyph pens
// in physical pixels from `origin`, which is the content box's corner relative to the node's corner.
struct UiTextLayout {
  TextLayout layout{};
  glm::vec2 origin{0.0f};
  // What it was made from: the width it wrapped at, the line alignment and the change tick it saw, so
  // that an unchanged text is not laid out again.
  float wrap_width = 0.0f;
  float align = 0.0f;
  Tick source_tick = 0;
  friend bool operator==(const UiTextLayout&, const UiTextLayout&) = default;
};

// Every displayed node in draw order, bottom first (a resource written by the layout).
struct UiStack {
  std::vector<Entity> order{};
  friend bool operator==(const UiStack&, const UiStack&) = default;
};

// Lays out the UI trees over the primary window (post-update): sizes and places each node, writes
// `LayoutBox`, `UiTextLayout`, `UiStack`, and keeps `ScrollPosition`s in range. Only a tree that changed
// since the last run is laid out again (see `UiRetained`); the result is that of laying out everything.
void ui_layout_system(World& world);

}  // namespace engine
