#include "engine/transform/propagate.hpp"

#include <algorithm>
#include <bit>
#include <vector>

#include <glm/matrix.hpp>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/kept_places.hpp"
#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"

namespace engine {
namespace {

using Scratch = PropagationScratch;
// How many places ahead the placement walk asks for values.
constexpr uint32_t READ_AHEAD = 6;
static_assert(Scratch::none == ComponentPool::absent, "a pool place without an entity reads as none");

uint32_t place_of(const Scratch& work, Entity e) {
  if (e.index >= work.place.size()) return Scratch::none;
  const uint32_t at = work.place[e.index];
  return at < work.order.size() && work.order[at] == e ? at : Scratch::none;
}

// Flattens every tree below `root` depth first, children in their order.
void flatten(Scratch& work, Entity root, const Query<const Children>& children) {
  work.stack.clear();
  work.stack.emplace_back(root, Scratch::none);
  while (!work.stack.empty()) {
    const auto [entity, parent] = work.stack.back();
    work.stack.pop_back();
    if (entity == Entity{}) {
      work.end[parent] = static_cast<uint32_t>(work.order.size());  // the subtree at `parent` is complete
      continue;
    }
    const auto at = static_cast<uint32_t>(work.order.size());
    work.order.push_back(entity);
    work.parent.push_back(parent);
    work.end.push_back(at + 1);
    if (entity.index >= work.place.size()) work.place.resize(std::size_t{entity.index} + 1, Scratch::none);
    work.place[entity.index] = at;
    if (const auto below = children.get(entity)) {
      work.stack.emplace_back(Entity{}, at);
      const auto& list = std::get<0>(*below).entities;
      for (auto it = list.rbegin(); it != list.rend(); ++it)
        work.stack.emplace_back(*it, at);
    }
  }
}

// The entities a change filter lets through, once per run.
template <class Terms>
void gather(std::vector<Entity>& out, const Query<Entity, Terms>& changed) {
  out.clear();
  for (const auto [e] : changed)
    out.push_back(e);
}

// Their places, appended to `out`; false when one has none (it is new to the hierarchy).
bool collect(const Scratch& work, const std::vector<Entity>& entities, std::vector<uint32_t>& out) {
  bool known = true;
  for (const Entity e : entities) {
    const uint32_t at = place_of(work, e);
    if (at == Scratch::none) {
      known = false;
    } else {
      out.push_back(at);
    }
  }
  return known;
}

void collect(Scratch& work, const std::vector<Entity>& entities) {
  collect(work, entities, work.dirty);
}

bool all_known(const Scratch& work, const std::vector<Entity>& entities) {
  return std::all_of(entities.begin(), entities.end(),
                     [&](Entity e) { return place_of(work, e) != Scratch::none; });
}

template <class PlacedRoots, class ShownRoots, class BareRoots>
void flatten_all(Scratch& work, const PlacedRoots& placed_roots, const ShownRoots& shown_roots,
                 const BareRoots& bare_roots, const Query<const Children>& children) {
  work.order.clear();
  work.parent.clear();
  work.end.clear();
  for (auto [root] : placed_roots)
    flatten(work, root, children);
  for (auto [root] : shown_roots)
    flatten(work, root, children);
  for (auto [root] : bare_roots)
    flatten(work, root, children);
  work.built = true;
}

// The entities whose `Transform` changed, in `work.moved`, and their places, in `work.moved_places`;
// false when one has no place.
bool find_moved(Scratch& work, const Query<Entity, Changed<Transform>>& moved) {
  gather(work.moved, moved);
  work.moved_places.clear();
  return collect(work, work.moved, work.moved_places);
}

// A removal names entities that may be gone, whose slots a new entity may hold by now.
template <class T>
void collect(Scratch& work, const Removed<T>& removed) {
  for (const Entity e : removed) {
    if (const uint32_t at = place_of(work, e); at != Scratch::none) work.dirty.push_back(at);
  }
}

// The first dirty place at or after `from`, or `none`.
uint32_t next_dirty(const std::vector<uint64_t>& bits, uint32_t from) {
  std::size_t word_at = from / 64;
  if (word_at >= bits.size()) return Scratch::none;
  uint64_t word = bits[word_at] & (~uint64_t{0} << (from % 64));
  while (word == 0) {
    if (++word_at == bits.size()) return Scratch::none;
    word = bits[word_at];
  }
  return static_cast<uint32_t>(word_at * 64 + static_cast<std::size_t>(std::countr_zero(word)));
}

// The roots of the dirty subtrees in rising order, each place once. The dirty places are taken from a
// bit per place rather than sorted, as a moving crowd makes thousands of them every frame.
void find_tops(Scratch& work) {
  work.dirty_bits.assign((work.order.size() + 63) / 64, 0);
  for (const uint32_t at : work.dirty)
    work.dirty_bits[at / 64] |= uint64_t{1} << (at % 64);
  work.tops.clear();
  for (uint32_t top = next_dirty(work.dirty_bits, 0); top != Scratch::none;
       top = next_dirty(work.dirty_bits, work.end[top]))  // past the subtree at `top`
    work.tops.push_back(top);
}

// Works out one aspect (placement or visibility) for the dirty subtrees `tops[first, last)`: `start`
// gives what the parent of a subtree's root passes on, `visit` works one entity out from what its
// parent passes on and returns what it passes on itself.
template <class Value, class Start, class Visit>
void walk(const Scratch& work, std::size_t first, std::size_t last, std::vector<Value>& values, Start&& start,
          Visit&& visit) {
  for (std::size_t t = first; t < last; ++t) {
    const uint32_t top = work.tops[t];
    const uint32_t end = work.end[top];
    values.resize(end - top);
    for (uint32_t at = top; at < end; ++at) {
      const uint32_t parent = work.parent[at];
      const Value from_parent = at == top ? start(parent) : values[parent - top];
      values[at - top] = visit(at, from_parent);
    }
  }
}

// Splits the dirty subtrees into shares of similar size for `tasks`, each a run of whole subtrees;
// returns how many shares it made.
std::size_t share_out(Scratch& work, const TaskPool* tasks) {
  std::size_t total = 0;
  for (const uint32_t top : work.tops)
    total += work.end[top] - top;
  const std::size_t count = pieces_for(tasks, total);
  const std::size_t target = std::max<std::size_t>(1, (total + count - 1) / count);
  std::size_t used = 0, filled = 0;
  for (std::size_t t = 0; t < work.tops.size(); ++t) {
    if (filled == 0) {
      if (used == work.shares.size()) work.shares.emplace_back();
      work.shares[used].first = t;
    }
    filled += work.end[work.tops[t]] - work.tops[t];
    if (filled >= target || t + 1 == work.tops.size()) {
      work.shares[used++].last = t + 1;
      filled = 0;
    }
  }
  return used;
}

}  // namespace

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
    Deferred commands, SystemLocal<PropagationScratch> scratch) {
  Scratch& work = *scratch;
  ++work.run;
  gather(work.shown, shown);
  gather(work.reparented, reparented);
  // The flattened trees hold until the hierarchy changes or an entity appears that they lack.
  bool rebuild = !work.built || !work.reparented.empty() || !regrouped.empty() || !orphaned.empty() ||
                 !ungrouped.empty();
  if (rebuild) flatten_all(work, placed_roots, shown_roots, bare_roots, children);
  bool known = find_moved(work, moved);
  known = all_known(work, work.shown) && known;
  if (!known && !rebuild) {
    rebuild = true;
    flatten_all(work, placed_roots, shown_roots, bare_roots, children);
    work.moved_places.clear();
    collect(work, work.moved, work.moved_places);
  }
  work.visited.resize(work.order.size(), 0);
  if (rebuild || work.transform_layout != transforms.layout() ||
      work.world_layout != world_transforms.layout()) {
    work.transform_layout = transforms.layout();
    work.world_layout = world_transforms.layout();
    next_epoch(work.epoch, work.pool_places);
  }
  work.pool_places.resize(work.order.size());

  // Whether `at` is worked out for the first time this run, for the count of recomputed entities.
  const auto first_visit = [&](uint32_t at) {
    const bool first = work.visited[at] != work.run;
    work.visited[at] = work.run;
    return first;
  };

  // Placements and visibility go in separate sweeps, so that a moving crowd never looks at visibility.
  work.dirty.assign(work.moved_places.begin(), work.moved_places.end());
  collect(work, work.reparented);
  collect(work, orphaned);
  collect(work, unplaced);
  collect(work, lost_world);
  find_tops(work);
  // Subtrees are disjoint and nothing above a dirty root is written, so the shares share no value: each
  // notes the pool's latest change, its count and its inserts by itself, merged below in share order.
  const std::size_t share_count = share_out(work, tasks.get());
  const auto place_share = [&](std::size_t s) {
    Scratch::Share& share = work.shares[s];
    share.inserts.clear();
    share.written = Entity{};
    share.recomputed = 0;
    share.latest = 0;
    // Places up to here are this share's or no one's this run, so their pool places can be read ahead.
    const uint32_t share_end = share.first == share.last ? 0 : work.end[work.tops[share.last - 1]];
    walk(
        work, share.first, share.last, share.matrices,
        [&](uint32_t parent) {
          // The placement of the nearest ancestor with a `Transform`.
          for (uint32_t at = parent; at != Scratch::none; at = work.parent[at]) {
            if (!transforms.contains(work.order[at])) continue;
            const auto placed = world_transforms.get(work.order[at]);
            return placed ? std::get<0>(*placed).read().matrix : glm::mat4(1.0f);
          }
          return glm::mat4(1.0f);
        },
        [&](uint32_t at, const glm::mat4& parent) {
          // A crowd's values lie scattered over the pools: asking for those a few steps ahead hides most of
          // the wait for memory.
          if (at + READ_AHEAD < share_end) {
            const Scratch::PoolPlaces& ahead = work.pool_places[at + READ_AHEAD];
            if (ahead.epoch == work.epoch && ahead.transform != Scratch::none) {
              __builtin_prefetch(&std::get<0>(transforms.at(ahead.transform)));
              if (ahead.world != Scratch::none)
                __builtin_prefetch(&std::get<0>(world_transforms.at(ahead.world)).read(), 1);
            }
          }
          Scratch::PoolPlaces& found = work.pool_places[at];
          if (found.epoch != work.epoch) {
            const Entity e = work.order[at];
            found = {transforms.place_of(e), world_transforms.place_of(e), work.epoch};
          }
          if (found.transform == Scratch::none) return parent;
          share.recomputed += first_visit(at);
          const glm::mat4 matrix = placed_under(parent, std::get<0>(transforms.at(found.transform)));
          if (found.world != Scratch::none) {
            const Mut<WorldTransform> value =
                std::get<0>(world_transforms.at(found.world)).noting_latest_in(&share.latest);
            if (value.read().matrix != matrix) value->matrix = matrix, share.written = work.order[at];
          } else {
            share.inserts.emplace_back(work.order[at], matrix);
          }
          return matrix;
        });
  };
  run_pieces(tasks.get(), share_count, place_share);
  uint64_t recomputed = 0;
  for (std::size_t s = 0; s < share_count; ++s) {
    const Scratch::Share& share = work.shares[s];
    recomputed += share.recomputed;
    for (const auto& [e, matrix] : share.inserts)
      commands.insert(e, WorldTransform{matrix});
    // Written again with the same stamp, through the pool's own note.
    if (!share.written.is_null()) std::get<0>(*world_transforms.get(share.written)).write();
  }

  work.dirty.clear();
  collect(work, work.shown);
  collect(work, work.reparented);
  collect(work, orphaned);
  collect(work, unshown);
  collect(work, lost_effective);
  find_tops(work);
  walk(
      work, 0, work.tops.size(), work.outcomes,
      [&](uint32_t parent) -> uint8_t {
        // The outcome of the nearest ancestor with a `Visibility`.
        for (uint32_t at = parent; at != Scratch::none; at = work.parent[at]) {
          if (!visibilities.contains(work.order[at])) continue;
          const auto outcome = effective.get(work.order[at]);
          return outcome ? std::get<0>(*outcome).read().visible : true;
        }
        return true;
      },
      [&](uint32_t at, uint8_t parent_visible) -> uint8_t {
        const Entity e = work.order[at];
        const auto own = visibilities.get(e);
        if (!own) return parent_visible;
        recomputed += first_visit(at);
        const Visibility mode = std::get<0>(*own);
        const bool visible =
            mode == Visibility::Inherited ? parent_visible != 0 : mode == Visibility::Visible;
        if (const auto current = effective.get(e)) {
          const Mut<EffectiveVisibility> value = std::get<0>(*current);
          if (value.read().visible != visible) value->visible = visible;
        } else {
          commands.insert(e, EffectiveVisibility{visible});
        }
        return visible;
      });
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
