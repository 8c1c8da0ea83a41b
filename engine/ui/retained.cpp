#include "engine/ui/retained.hpp"

#include "engine/assets/store.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/stacking.hpp"
#include "engine/ui/text.hpp"

namespace engine {
namespace {

// The components the UI reads, each with its bit; the first ones decide boxes and order, the last ones
// only how the boxes look.
template <class... C>
struct Kinds {
  static constexpr uint16_t count = sizeof...(C);
  static uint16_t of(const World& world, Entity e) {
    uint16_t bits = 0;
    uint16_t bit = 1;
    ((bits |= world.has<C>(e) ? bit : 0, bit = static_cast<uint16_t>(bit << 1)), ...);
    return bits;
  }
  static Tick last_removal(const World& world) {
    Tick latest = 0;
    ((latest = std::max(latest, world.last_removal<C>())), ...);
    return latest;
  }
  // Calls `changed(entity)` for every item stamped after `since`.
  template <class F>
  static void each_changed(const World& world, Tick since, F&& changed) {
    (each_changed_in<C>(world, since, changed), ...);
  }
  template <class T, class F>
  static void each_changed_in(const World& world, Tick since, F& changed) {
    const TypedPool<T>* pool = world.pool_of<T>();
    // The hierarchy's pools hold the whole scene: a look at their latest change spares the scan.
    if (!pool || pool->latest_change() <= since) return;
    const Tick* stamps = pool->changed_data();
    const Entity* entities = pool->dense_data();
    for (uint32_t i = 0, n = pool->size(); i < n; ++i) {
      if (stamps[i] > since) changed(entities[i]);
    }
  }
};

using ShapeKinds = Kinds<UiNode, UiText, UiImage, Children, Parent, ZIndex, GlobalZIndex, ScrollPosition>;
using LookKinds = Kinds<BackgroundColor, BorderColor, BorderRadius>;

// The top-level UI node above `e` (itself when its parent is no UI node).
Entity top_node(const World& world, Entity e) {
  for (;;) {
    const Parent* parent = world.get<Parent>(e);
    if (!parent || !world.has<UiNode>(parent->entity)) return e;
    e = parent->entity;
  }
}

std::optional<glm::uvec2> stored_size(const AssetStore<Image>* images, Handle<Image> handle) {
  const Image* image = images ? images->get(handle) : nullptr;
  if (!image) return std::nullopt;
  return glm::uvec2{image->width, image->height};
}

}  // namespace

uint16_t ui_kinds(const World& world, Entity e) {
  return static_cast<uint16_t>(ShapeKinds::of(world, e) | LookKinds::of(world, e) << ShapeKinds::count);
}

void mark_changed_trees(const World& world, UiRetained& kept) {
  const auto tree_of = [&kept](Entity root) -> UiTreeCache* {
    const auto found = kept.tree_of_root.find(root);
    return found == kept.tree_of_root.end() ? nullptr : &kept.trees[found->second];
  };
  // A node counts for the tree it stands in now and for the one it stood in before (it may have moved).
  const auto mark = [&](Entity e, bool shape) {
    if (!world.has<UiNode>(e) && !(e.index < kept.root_of.size() && kept.root_of[e.index].first == e)) return;
    UiTreeCache* trees[2] = {world.has<UiNode>(e) ? tree_of(top_node(world, e)) : nullptr, nullptr};
    if (e.index < kept.root_of.size() && kept.root_of[e.index].first == e)
      trees[1] = tree_of(kept.root_of[e.index].second);
    for (UiTreeCache* tree : trees) {
      if (!tree) continue;
      tree->relayout = tree->relayout || shape;
      tree->rebuild_quads = true;
    }
  };
  const Tick since = kept.last_run;
  ShapeKinds::each_changed(world, since, [&](Entity e) { mark(e, true); });
  LookKinds::each_changed(world, since, [&](Entity e) { mark(e, false); });

  // Removals leave nothing to scan, so each kept tree checks its members' components instead.
  if (std::max(ShapeKinds::last_removal(world), LookKinds::last_removal(world)) > since) {
    constexpr uint16_t shape_bits = (1u << ShapeKinds::count) - 1u;
    for (UiTreeCache& tree : kept.trees) {
      for (std::size_t i = 0; i < tree.members.size() && !tree.relayout; ++i) {
        const uint16_t lost = tree.kinds[i] & static_cast<uint16_t>(~ui_kinds(world, tree.members[i]));
        if (lost == 0) continue;
        tree.rebuild_quads = true;
        tree.relayout = (lost & shape_bits) != 0;
      }
    }
  }

  const AssetStore<Image>* images = world.resource<AssetStore<Image>>();
  for (UiTreeCache& tree : kept.trees) {
    for (const UiImageWatch& watch : tree.images) {
      if (stored_size(images, watch.image) != watch.size) tree.relayout = tree.rebuild_quads = true;
    }
  }
}

std::optional<glm::uvec2> ui_image_size(const World& world, Handle<Image> handle) {
  return stored_size(world.resource<AssetStore<Image>>(), handle);
}

}  // namespace engine
