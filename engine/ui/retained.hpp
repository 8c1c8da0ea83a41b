#pragma once

#include <glm/vec2.hpp>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/image/image.hpp"
#include "engine/ui/draw_list.hpp"

namespace engine {

class World;

// One run of the draw order: a top-level root, or a node lifted out of its parent by `GlobalZIndex`,
// with the nodes it draws (itself first) and their quads.
struct UiLayer {
  int32_t z = 0;
  std::vector<Entity> nodes{};
  std::vector<UiQuad> quads{};
  uint32_t stack_base = 0;  // its first place in `UiStack`
  // Where its quads stand in `UiDrawList`, and whether they were built anew since the list was made.
  uint32_t list_first = 0;
  uint32_t list_count = 0;
  bool redrawn = true;
};

// An image a node of the tree shows, with its size in the store when the tree was laid out (none while
// it was missing), so that its arrival or release is noticed.
struct UiImageWatch {
  Entity node;
  Handle<Image> image{};
  std::optional<glm::uvec2> size{};
};

// What the UI kept of one top-level tree since it was last laid out.
struct UiTreeCache {
  Entity root;
  Tick added = 0;                 // roots stand in the order their nodes were added, older below
  std::vector<Entity> members{};  // every UI node of the tree, those not displayed included
  std::vector<uint16_t> kinds{};  // which of the UI's components each member had (bits of `ui_kinds`)
  std::vector<UiImageWatch> images{};
  std::vector<UiLayer> layers{};
  bool relayout = true;
  bool rebuild_quads = true;
};

// The UI's memory between frames (a resource kept by the layout and read by the draw list). A tree
// whose nodes, styles, texts, images and order did not change keeps its boxes and quads; removing this
// resource makes the next frame lay out and draw everything anew.
struct UiRetained {
  float scale = 0.0f;
  glm::vec2 viewport{-1.0f};
  const void* font = nullptr;
  Tick last_run = 0;

  std::vector<UiTreeCache> trees{};  // in root order
  std::unordered_map<Entity, uint32_t> tree_of_root{};
  // The root each UI node belonged to when its tree was last laid out, by entity index.
  std::vector<std::pair<Entity, Entity>> root_of{};
  // (tree, layer) bottom first.
  std::vector<std::pair<uint32_t, uint32_t>> order{};
  // The layers' order changed: the draw list must be put together again.
  bool order_changed = true;
  uint64_t atlas_generation = 0;

  // What the last frame did, for tests and benchmarks.
  uint32_t nodes_laid_out = 0;
  uint32_t nodes_drawn_anew = 0;
};

// Bits of the UI's components an entity carries; a difference means a component was added or removed.
uint16_t ui_kinds(const World& world, Entity e);

// Marks the kept trees that a change since the last layout touches: a UI component added, changed or
// removed, a node re-parented or despawned, an image arriving or leaving the store. Colours and corner
// radii only redraw; everything else lays the tree out again.
void mark_changed_trees(const World& world, UiRetained& kept);

// The size of an image in the world's store; none while it is not there.
std::optional<glm::uvec2> ui_image_size(const World& world, Handle<Image> handle);

}  // namespace engine
