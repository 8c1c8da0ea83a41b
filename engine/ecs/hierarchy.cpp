#include "engine/ecs/hierarchy.hpp"

#include <algorithm>
#include <vector>

namespace engine {

bool is_ancestor_or_self(const World& world, Entity ancestor, Entity entity) {
  for (Entity at = entity; !at.is_null();) {
    if (at == ancestor) return true;
    const Parent* parent = world.get<Parent>(at);
    at = parent ? parent->entity : Entity{};
  }
  return false;
}

bool insert_child(World& world, Entity parent, std::size_t index, Entity child) {
  if (!world.alive(parent) || !world.alive(child) || is_ancestor_or_self(world, child, parent)) return false;
  remove_parent(world, child);
  world.insert(child, Parent{parent});
  Children* children = world.get_mut<Children>(parent);
  if (!children) children = world.insert(parent, Children{});
  auto& list = children->entities;
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), child);
  return true;
}

bool set_parent(World& world, Entity child, Entity parent) {
  return insert_child(world, parent, SIZE_MAX, child);
}

void remove_parent(World& world, Entity child) {
  const Parent* parent = world.get<Parent>(child);
  if (!parent) return;
  const Entity old = parent->entity;
  world.remove<Parent>(child);
  Children* children = world.get_mut<Children>(old);
  if (!children) return;
  std::erase(children->entities, child);
  if (children->entities.empty()) world.remove<Children>(old);
}

void despawn_recursive(World& world, Entity root) {
  if (!world.alive(root)) return;
  // Only the root leaves a parent that stays. Below it, each entity's children lose their link to it
  // before it goes, so that no despawn edits the child list of a parent that goes too: a whole subtree
  // costs one visit per entity instead of a search of its parent's list each.
  remove_parent(world, root);
  std::vector<Entity> stack{root};
  while (!stack.empty()) {
    const Entity e = stack.back();
    stack.pop_back();
    if (const Children* children = world.get<Children>(e)) {
      for (const Entity child : children->entities) {
        world.remove<Parent>(child);
        stack.push_back(child);
      }
      world.remove<Children>(e);
    }
    world.despawn(e);
  }
}

}  // namespace engine
