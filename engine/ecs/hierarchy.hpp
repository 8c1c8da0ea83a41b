#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// Hierarchy components. Both sides are kept in step by the functions below; do not insert them by hand.
struct Parent {
  Entity entity;
};
// In order: the first child is drawn, laid out and propagated first.
struct Children {
  std::vector<Entity> entities;
};

// Makes `child` the last child of `parent`, leaving its old parent. Refused (false) when either entity is
// gone, when they are the same, or when `parent` lies below `child`, which would close a loop.
bool set_parent(World& world, Entity child, Entity parent);
// Same, at `index` among the parent's children (clamped to the end).
bool insert_child(World& world, Entity parent, std::size_t index, Entity child);
// Makes `child` a root again; nothing happens when it has no parent.
void remove_parent(World& world, Entity child);
// Despawns the entity and everything below it; ids that are already gone are skipped.
void despawn_recursive(World& world, Entity root);
// True when `ancestor` is `entity` itself or lies above it.
bool is_ancestor_or_self(const World& world, Entity ancestor, Entity entity);

template <class... C>
Entity spawn_child(World& world, Entity parent, C&&... components) {
  const Entity child = world.spawn(std::forward<C>(components)...);
  set_parent(world, child, parent);
  return child;
}

}  // namespace engine
