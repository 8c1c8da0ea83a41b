#pragma once

#include <glm/vec2.hpp>

#include <cstdint>

namespace engine {

// An axis-aligned rectangle in physical window pixels.
struct UiBounds {
  glm::vec2 min{0.0f};
  glm::vec2 max{0.0f};

  bool contains(glm::vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < max.x && p.y < max.y; }
  bool empty() const { return max.x <= min.x || max.y <= min.y; }
  friend bool operator==(const UiBounds&, const UiBounds&) = default;
};

// What the layout decided for a node, in physical window pixels (UI pixels times `UiScale` times the
// window's scale factor). Written by the layout in post-update, only when a value differs.
struct LayoutBox {
  glm::vec2 position{0.0f};  // top-left corner of the border box, scrolling of ancestors applied
  glm::vec2 size{0.0f};      // border box
  // Border widths, physical pixels: left, right, top, bottom.
  float border_left = 0.0f;
  float border_right = 0.0f;
  float border_top = 0.0f;
  float border_bottom = 0.0f;
  // What a scrolling node shows (its box inside the border) and the extent of its content (children
  // and padding) measured from the same corner; the scrollable range is their difference.
  glm::vec2 visible_size{0.0f};
  glm::vec2 content_size{0.0f};
  // Physical pixels per UI pixel.
  float scale = 1.0f;
  // Where the node may show: its ancestors' clipping applied. A point outside is neither drawn nor picked.
  UiBounds clip{{-1e30f, -1e30f}, {1e30f, 1e30f}};
  // Place in the draw order: higher draws later, on top.
  uint32_t stack_index = 0;
  // False for a node in a subtree that is not displayed: it is neither drawn nor picked.
  bool displayed = true;

  UiBounds bounds() const { return {position, position + size}; }
  glm::vec2 scroll_range() const {
    return {content_size.x > visible_size.x ? content_size.x - visible_size.x : 0.0f,
            content_size.y > visible_size.y ? content_size.y - visible_size.y : 0.0f};
  }
  friend bool operator==(const LayoutBox&, const LayoutBox&) = default;
};

// How far a scrolling node's content is moved, physical pixels (the same units as `LayoutBox`). The
// layout keeps it inside the scrollable range of every scrolling axis and at 0 on the others.
struct ScrollPosition {
  glm::vec2 offset{0.0f};
  friend bool operator==(const ScrollPosition&, const ScrollPosition&) = default;
};

}  // namespace engine
