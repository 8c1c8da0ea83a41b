#include "engine/transform/propagate.hpp"

#include <vector>

#include <glm/matrix.hpp>

#include "engine/ecs/hierarchy.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace engine {
namespace {

// Marks `e` as a place where propagation must start over; false when it already is.
bool mark(PropagationScratch& scratch, Entity e) {
  if (e.index >= scratch.marks.size()) scratch.marks.resize(std::size_t{e.index} + 1);
  PropagationScratch::Mark& slot = scratch.marks[e.index];
  if (slot.run == scratch.run && slot.entity == e) return false;
  slot = {scratch.run, e};
  return true;
}

bool marked(const PropagationScratch& scratch, Entity e) {
  return e.index < scratch.marks.size() && scratch.marks[e.index].run == scratch.run &&
         scratch.marks[e.index].entity == e;
}

template <class Terms>
void collect(PropagationScratch& scratch, const Query<Entity, Terms>& changed) {
  for (const auto [e] : changed) {
    if (mark(scratch, e)) scratch.dirty.push_back(e);
  }
}

// A removal names entities that may be gone, whose slots a new entity may hold by now; only those that
// still have something to propagate count.
template <class T, class Keeps>
void collect(PropagationScratch& scratch, const Removed<T>& removed, const Keeps& keeps) {
  for (const Entity e : removed) {
    if (keeps(e) && mark(scratch, e)) scratch.dirty.push_back(e);
  }
}

}  // namespace

void propagate_transforms(Query<Entity, Changed<Transform>> moved, Query<Entity, Changed<Parent>> reparented,
                          Query<Entity, Changed<Visibility>> shown, Removed<Parent> orphaned,
                          Removed<Transform> unplaced, Removed<Visibility> unshown,
                          Removed<WorldTransform> lost_world, Removed<EffectiveVisibility> lost_effective,
                          Query<const Parent> parents, Query<const Children> children,
                          Query<const Transform> transforms, Query<const Visibility> visibilities,
                          Query<WorldTransform> world_transforms, Query<EffectiveVisibility> effective,
                          OptionalResource<TransformPropagationStats> stats, Deferred commands,
                          SystemLocal<PropagationScratch> scratch) {
  ++scratch->run;
  scratch->dirty.clear();
  collect(*scratch, moved);
  collect(*scratch, reparented);
  collect(*scratch, shown);
  const auto keeps = [&](Entity e) {
    return transforms.contains(e) || visibilities.contains(e) || children.contains(e);
  };
  collect(*scratch, orphaned, keeps);
  collect(*scratch, unplaced, keeps);
  collect(*scratch, unshown, keeps);
  collect(*scratch, lost_world, keeps);
  collect(*scratch, lost_effective, keeps);

  const auto parent_of = [&](Entity e) {
    const auto parent = parents.get(e);
    return parent ? std::get<0>(*parent).entity : Entity{};
  };
  uint64_t recomputed = 0;
  auto& stack = scratch->stack;
  for (const Entity top : scratch->dirty) {
    // A marked ancestor's own walk covers this subtree.
    bool covered = false;
    for (Entity at = parent_of(top); !at.is_null() && !covered; at = parent_of(at))
      covered = marked(*scratch, at);
    if (covered) continue;

    // What the parent passes on: the placement of the nearest ancestor with a `Transform`, the outcome
    // of the nearest one with a `Visibility`.
    PropagationScratch::Step start{top, glm::mat4(1.0f), true};
    bool placed = false, seen = false;
    for (Entity at = parent_of(top); !at.is_null() && !(placed && seen); at = parent_of(at)) {
      if (!placed && transforms.contains(at)) {
        placed = true;
        if (const auto world = world_transforms.get(at)) start.parent = std::get<0>(*world).read().matrix;
      }
      if (!seen && visibilities.contains(at)) {
        seen = true;
        if (const auto outcome = effective.get(at))
          start.parent_visible = std::get<0>(*outcome).read().visible;
      }
    }

    stack.clear();
    stack.push_back(start);
    while (!stack.empty()) {
      const PropagationScratch::Step step = stack.back();
      stack.pop_back();
      glm::mat4 matrix = step.parent;
      bool visible = step.parent_visible;
      bool counted = false;
      if (const auto local = transforms.get(step.entity)) {
        counted = true;
        matrix = step.parent * to_matrix(std::get<0>(*local));
        if (const auto current = world_transforms.get(step.entity)) {
          const Mut<WorldTransform> value = std::get<0>(*current);
          if (value.read().matrix != matrix) value->matrix = matrix;
        } else {
          commands.insert(step.entity, WorldTransform{matrix});
        }
      }
      if (const auto own = visibilities.get(step.entity)) {
        counted = true;
        const Visibility mode = std::get<0>(*own);
        if (mode != Visibility::Inherited) visible = mode == Visibility::Visible;
        if (const auto current = effective.get(step.entity)) {
          const Mut<EffectiveVisibility> value = std::get<0>(*current);
          if (value.read().visible != visible) value->visible = visible;
        } else {
          commands.insert(step.entity, EffectiveVisibility{visible});
        }
      }
      recomputed += counted ? 1 : 0;
      if (const auto below = children.get(step.entity)) {
        const auto& list = std::get<0>(*below).entities;
        for (auto it = list.rbegin(); it != list.rend(); ++it)
          stack.push_back({*it, matrix, visible});
      }
    }
  }
  if (stats) stats->recomputed = recomputed;
}

glm::mat4 world_matrix_now(const World& world, Entity entity) {
  glm::mat4 matrix(1.0f);
  for (Entity at = entity; !at.is_null();) {
    if (const Transform* local = world.get<Transform>(at)) matrix = to_matrix(*local) * matrix;
    const Parent* parent = world.get<Parent>(at);
    at = parent ? parent->entity : Entity{};
  }
  return matrix;
}

bool set_parent_in_place(World& world, Entity child, Entity parent) {
  const glm::mat4 placed = world_matrix_now(world, child);
  if (!set_parent(world, child, parent)) return false;
  if (world.has<Transform>(child)) {
    *world.get_mut<Transform>(child) = from_matrix(glm::inverse(world_matrix_now(world, parent)) * placed);
  }
  return true;
}

void remove_parent_in_place(World& world, Entity child) {
  const glm::mat4 placed = world_matrix_now(world, child);
  remove_parent(world, child);
  if (world.has<Transform>(child)) *world.get_mut<Transform>(child) = from_matrix(placed);
}

}  // namespace engine
