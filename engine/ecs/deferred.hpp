#pragma once

#include <utility>

#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// Structural changes recorded by a system and applied at the end of its schedule, in the order the
// systems ran. Every command tolerates an entity that is already gone by then.
class Deferred {
 public:
  Deferred(World& world, CommandQueue& queue) : world_(&world), queue_(&queue) {}

  // The id is handed out at once, so it can be stored or used in later commands; the components
  // arrive when the commands are applied.
  template <class... C>
  Entity spawn(C&&... components) {
    const Entity e = world_->spawn();
    if constexpr (sizeof...(C) > 0) insert(e, std::forward<C>(components)...);
    return e;
  }
  template <class... C>
  Entity spawn_child(Entity parent, C&&... components) {
    const Entity e = spawn(std::forward<C>(components)...);
    set_parent(e, parent);
    return e;
  }
  template <class... C>
  void insert(Entity e, C&&... components) {
    queue_->push([e, ... values = std::forward<C>(components)](World& world) mutable {
      (world.insert(e, std::move(values)), ...);
    });
  }
  template <class... C>
  void remove(Entity e) {
    queue_->push([e](World& world) { (world.remove<C>(e), ...); });
  }
  void despawn(Entity e) {
    queue_->push([e](World& world) { world.despawn(e); });
  }
  void despawn_recursive(Entity e) {
    queue_->push([e](World& world) { engine::despawn_recursive(world, e); });
  }
  void set_parent(Entity child, Entity parent) {
    queue_->push([child, parent](World& world) { engine::set_parent(world, child, parent); });
  }
  void insert_child(Entity parent, std::size_t index, Entity child) {
    queue_->push([parent, index, child](World& world) { engine::insert_child(world, parent, index, child); });
  }
  void remove_parent(Entity child) {
    queue_->push([child](World& world) { engine::remove_parent(world, child); });
  }
  template <class R>
  void insert_resource(R&& value) {
    queue_->push(
        [value = std::forward<R>(value)](World& world) mutable { world.insert_resource(std::move(value)); });
  }
  template <class R>
  void remove_resource() {
    queue_->push([](World& world) { world.remove_resource<R>(); });
  }
  // Any other change, as a callable taking `World&`.
  template <class F>
  void add(F&& command) {
    queue_->push(std::forward<F>(command));
  }

 private:
  World* world_;
  CommandQueue* queue_;
};

}  // namespace engine
