#pragma once

#include <glm/mat4x4.hpp>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/app/task_pool.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/removed.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/ecs/world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace engine {

// The set the propagation runs in, for systems that must run before or after it in post-update.
struct TransformPropagation {};

// How much the last propagation recomputed, for tests and benchmarks: entities whose world placement
// (they have a `Transform`) or visibility (they have a `Visibility`) it worked out again.
struct TransformPropagationStats {
  uint64_t recomputed = 0;
};

// What the propagation keeps between runs: every tree flattened in depth-first order (a subtree is the
// run of places from its root to `end`), rebuilt only when the hierarchy changes, and scratch lists.
struct PropagationScratch {
  static constexpr uint32_t none = UINT32_MAX;
  // One share of the dirty subtrees, walked by one thread: its subtrees' roots `tops[first, last)` and
  // what it keeps to itself until the shares are merged in order.
  struct alignas(64) Share {  // a cache line of its own: threads write their shares side by side
    std::size_t first = 0, last = 0;
    std::vector<glm::mat4> matrices;
    std::vector<std::pair<Entity, glm::mat4>> inserts;  // entities still without a `WorldTransform`
    Entity written;                                     // one entity whose placement it rewrote
    Tick latest = 0;                                    // its note of the pool's latest change
    uint64_t recomputed = 0;
  };
  // Where a place's entity has its `Transform` and `WorldTransform` in their pools (`none` without),
  // found again once `epoch` has moved on: when the trees are flattened anew or either pool's layout
  // changes. A crowd that only moves keeps them, and the walk reads its values without a lookup.
  struct PoolPlaces {
    uint32_t transform = none, world = none;
    uint32_t epoch = 0;
  };
  std::vector<Entity> order;
  std::vector<uint32_t> parent;         // by place: the parent's place, or `none` for a root
  std::vector<uint32_t> end;            // by place: one past the subtree's last place
  std::vector<PoolPlaces> pool_places;  // by place
  uint64_t transform_layout = 0, world_layout = 0;
  uint32_t epoch = 0;
  std::vector<uint32_t> place;       // by entity slot
  std::vector<uint64_t> visited;     // by place: the last run that worked it out
  std::vector<uint32_t> dirty;       // places
  std::vector<uint64_t> dirty_bits;  // by place, 64 to a word: the dirty ones
  std::vector<uint32_t> moved_places;
  std::vector<Entity> moved, shown, reparented;  // what the change filters let through
  std::vector<uint8_t> outcomes;
  std::vector<std::pair<Entity, uint32_t>> stack;
  std::vector<uint32_t> tops;  // the roots of the dirty subtrees, in rising order
  std::vector<Share> shares;   // kept with their buffers; only the first few may be in use
  uint64_t run = 0;
  bool built = false;
};

// Computes `WorldTransform` and `EffectiveVisibility` down the hierarchy, inserting them where missing
// (through commands, with their values, so they are there from the end of post-update on). Only the
// subtrees below an entity whose `Transform` or `Visibility` was added, changed or removed, or whose
// parent changed (re-parented, or orphaned by a despawn), are worked out again. Values are written only
// when they differ, so "changed" means moved or shown/hidden. An entity without `Transform` passes its
// parent's placement on to its children unchanged. With a `TaskPool` of several threads the dirty
// subtrees are placed in shares on all of them, with the same results as on one.
void propagate_transforms(
    Query<Entity, Changed<Transform>> moved, Query<Entity, Changed<Parent>> reparented,
    Query<Entity, Changed<Children>> regrouped, Query<Entity, Changed<Visibility>> shown,
    Removed<Parent> orphaned, Removed<Transform> unplaced, Removed<Visibility> unshown,
    Removed<Children> ungrouped, Removed<WorldTransform> lost_world,
    Removed<EffectiveVisibility> lost_effective, Query<Entity, With<Transform>, Without<Parent>> placed_roots,
    Query<Entity, With<Visibility>, Without<Parent>, Without<Transform>> shown_roots,
    Query<Entity, With<Children>, Without<Parent>, Without<Transform>, Without<Visibility>> bare_roots,
    Query<const Children> children, Query<const Transform> transforms, Query<const Visibility> visibilities,
    Query<WorldTransform> world_transforms, Query<EffectiveVisibility> effective,
    OptionalResource<TransformPropagationStats> stats, OptionalResource<const TaskPool> tasks,
    Deferred commands, SystemLocal<PropagationScratch> scratch);

// The world placement of `entity` computed from the transforms above it now (not the last propagation).
glm::mat4 world_matrix_now(const World& world, Entity entity);

// Re-parents `child` under `parent` and rewrites its `Transform` so that it stays where it is in the
// world. Refused (false) as `set_parent` refuses.
bool set_parent_in_place(World& world, Entity child, Entity parent);
// Makes `child` a root that stays where it is in the world.
void remove_parent_in_place(World& world, Entity child);

}  // namespace engine
