#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/ecs/component_pool.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/ecs/type_id.hpp"

namespace engine {

template <class... Terms>
class Query;

// Owns every entity, component and resource. Structural changes (spawn, insert, remove, despawn) happen
// here directly or through `Deferred` commands flushed between systems; systems otherwise see a stable
// world through their parameters.
class World {
 public:
  World() = default;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- entities ---
  Entity spawn();
  template <class... C>
  Entity spawn(C&&... components) {
    const Entity e = spawn();
    (insert(e, std::forward<C>(components)), ...);
    return e;
  }
  bool alive(Entity e) const {
    return e.index < generations_.size() && generations_[e.index] == e.generation && live_[e.index];
  }
  // Removes the entity and all its components; detaches it from its parent and orphans its children.
  // Despawning an entity that is already gone does nothing.
  void despawn(Entity e);
  uint32_t entity_count() const { return live_count_; }

  // --- components ---
  template <class C, class V = std::decay_t<C>>
  V* insert(Entity e, C&& component) {
    if (!alive(e)) return nullptr;
    auto& pool = pool_or_create<V>();
    const uint32_t before = pool.size();
    V& value = pool.put(e, std::forward<C>(component), tick_);
    if (pool.size() != before) mark_held(e, pool_bit_[type_id<V>]);
    return &value;
  }
  template <class C>
  bool remove(Entity e) {
    auto* pool = pool_of<C>();
    if (!pool || !pool->remove(e, tick_)) return false;
    clear_held(e, pool_bit_[type_id<C>]);
    return true;
  }
  template <class C>
  bool has(Entity e) const {
    const auto* pool = pool_of<C>();
    return pool && pool->contains(e);
  }
  template <class C>
  const C* get(Entity e) const {
    const auto* pool = pool_of<C>();
    if (!pool) return nullptr;
    const uint32_t at = pool->find(e);
    return at == ComponentPool::absent ? nullptr : &pool->value(at);
  }
  // Taking a component for writing stamps it as changed.
  template <class C>
  C* get_mut(Entity e) {
    auto* pool = pool_of<C>();
    if (!pool) return nullptr;
    const uint32_t at = pool->find(e);
    if (at == ComponentPool::absent) return nullptr;
    pool->set_changed(at, tick_);
    return &pool->value(at);
  }
  template <class C>
  std::optional<ChangeTicks> component_ticks(Entity e) const {
    const auto* pool = pool_of<C>();
    if (!pool) return std::nullopt;
    const uint32_t at = pool->find(e);
    if (at == ComponentPool::absent) return std::nullopt;
    return pool->ticks(at);
  }

  // The tick of the latest removal of a `C` (despawns included); 0 when none was ever removed.
  template <class C>
  Tick last_removal() const {
    const auto* pool = pool_of<C>();
    return pool ? pool->last_removal() : 0;
  }

  // --- resources: at most one value per type ---
  template <class R, class V = std::decay_t<R>>
  V& insert_resource(R&& value) {
    auto& slot = resource_slot(type_id<V>);
    if (slot.box) {
      static_cast<ResourceBox<V>&>(*slot.box).value = std::forward<R>(value);
      slot.ticks.changed = tick_;
    } else {
      slot.box = std::make_unique<ResourceBox<V>>(std::forward<R>(value));
      slot.ticks = {tick_, tick_};
    }
    return static_cast<ResourceBox<V>&>(*slot.box).value;
  }
  // Keeps an existing value untouched (not even marked changed).
  template <class R, class V = std::decay_t<R>>
  V& insert_resource_if_absent(R&& value) {
    if (V* existing = resource_mut_unmarked<V>()) return *existing;
    return insert_resource(std::forward<R>(value));
  }
  template <class R>
  R& init_resource() {
    if (R* existing = resource_mut_unmarked<R>()) return *existing;
    return insert_resource(R{});
  }
  template <class R>
  bool has_resource() const {
    return resource<R>() != nullptr;
  }
  template <class R>
  const R* resource() const {
    const auto id = type_id<R>;
    if (id >= resources_.size() || !resources_[id].box) return nullptr;
    return &static_cast<const ResourceBox<R>&>(*resources_[id].box).value;
  }
  // Outside systems, taking a resource for writing stamps it as changed, whether or not it is then written.
  template <class R>
  R* resource_mut() {
    R* value = resource_mut_unmarked<R>();
    if (value) resources_[type_id<R>].ticks.changed = tick_;
    return value;
  }
  template <class R>
  std::optional<R> remove_resource() {
    const auto id = type_id<R>;
    if (id >= resources_.size() || !resources_[id].box) return std::nullopt;
    std::optional<R> out{std::move(static_cast<ResourceBox<R>&>(*resources_[id].box).value)};
    resources_[id].box.reset();
    return out;
  }
  // A resource with its stamps, left unmarked: system parameters stamp it when they are written through.
  template <class R>
  struct ResourceEntry {
    R* value = nullptr;
    ChangeTicks* ticks = nullptr;
  };
  template <class R>
  ResourceEntry<R> resource_entry() {
    const auto id = type_id<R>;
    if (id >= resources_.size() || !resources_[id].box) return {};
    return {&static_cast<ResourceBox<R>&>(*resources_[id].box).value, &resources_[id].ticks};
  }
  template <class R>
  std::optional<ChangeTicks> resource_ticks() const {
    const auto id = type_id<R>;
    if (id >= resources_.size() || !resources_[id].box) return std::nullopt;
    return resources_[id].ticks;
  }

  // --- queries (outside systems: everything counts as new) ---
  template <class... Terms>
  Query<Terms...> query() {
    return Query<Terms...>(*this, SystemTicks{0, tick_});
  }
  template <class... Terms>
  Query<Terms...> query(SystemTicks ticks) {
    return Query<Terms...>(*this, ticks);
  }

  // --- change ticks ---
  Tick change_tick() const { return tick_; }
  Tick advance_change_tick() { return ++tick_; }
  // The pool of `C` (made if need be), logging its removals from now on.
  template <class C>
  const ComponentPool& watch_removals() {
    auto& pool = pool_or_create<C>();
    pool.log_removals();
    return pool;
  }
  // Drops the removal logs' entries stamped before `tick` (the app keeps two frames of them).
  void forget_removals_before(Tick tick);

  // --- pools, for queries ---
  template <class C>
  TypedPool<C>* pool_of() {
    const auto id = type_id<C>;
    return id < pools_.size() ? static_cast<TypedPool<C>*>(pools_[id].get()) : nullptr;
  }
  template <class C>
  const TypedPool<C>* pool_of() const {
    const auto id = type_id<C>;
    return id < pools_.size() ? static_cast<const TypedPool<C>*>(pools_[id].get()) : nullptr;
  }

 private:
  struct ResourceBoxBase {
    virtual ~ResourceBoxBase() = default;
  };
  template <class R>
  struct ResourceBox final : ResourceBoxBase {
    template <class U>
    explicit ResourceBox(U&& v) : value(std::forward<U>(v)) {}
    R value;
  };
  struct ResourceSlot {
    std::unique_ptr<ResourceBoxBase> box;
    ChangeTicks ticks;
  };

  template <class C>
  TypedPool<C>& pool_or_create() {
    const auto id = type_id<C>;
    if (id >= pools_.size()) pools_.resize(std::size_t{id} + 1);
    if (!pools_[id]) {
      pools_[id] = std::make_unique<TypedPool<C>>();
      add_to_pool_list(id);
    }
    return static_cast<TypedPool<C>&>(*pools_[id]);
  }
  ResourceSlot& resource_slot(uint32_t id) {
    if (id >= resources_.size()) resources_.resize(std::size_t{id} + 1);
    return resources_[id];
  }
  template <class R>
  R* resource_mut_unmarked() {
    return const_cast<R*>(std::as_const(*this).resource<R>());
  }
  void detach_from_hierarchy(Entity e);
  void add_to_pool_list(uint32_t id);
  uint64_t& held_word(Entity e, uint32_t bit) { return held_[std::size_t{e.index} * held_words_ + bit / 64]; }
  void mark_held(Entity e, uint32_t bit) { held_word(e, bit) |= uint64_t{1} << (bit % 64); }
  void clear_held(Entity e, uint32_t bit) { held_word(e, bit) &= ~(uint64_t{1} << (bit % 64)); }

  // Indexed by the process-wide component type id, so mostly empty; `pool_list_` holds the pools that
  // exist in the order they were made, and `pool_bit_` each pool's place in it.
  std::vector<std::unique_ptr<ComponentPool>> pools_;
  std::vector<ComponentPool*> pool_list_;
  std::vector<uint32_t> pool_bit_;
  // For every entity slot, `held_words_` words of bits, one per pool of `pool_list_`, set while the pool
  // holds the slot's entity: a despawn visits only the pools that hold something of it, so its cost follows
  // what the entity has rather than how many kinds of component the world knows.
  std::vector<uint64_t> held_;
  std::size_t held_words_ = 0;
  std::vector<ResourceSlot> resources_;
  std::vector<uint32_t> generations_;
  std::vector<bool> live_;
  std::vector<uint32_t> free_slots_;
  uint32_t live_count_ = 0;
  Tick tick_ = 1;
};

}  // namespace engine

#include "engine/ecs/query.hpp"
