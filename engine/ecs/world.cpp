#include "engine/ecs/world.hpp"

#include "engine/ecs/hierarchy.hpp"

namespace engine {

Entity World::spawn() {
  ++live_count_;
  if (!free_slots_.empty()) {
    const uint32_t index = free_slots_.back();
    free_slots_.pop_back();
    live_[index] = true;
    return Entity{index, generations_[index]};
  }
  const auto index = static_cast<uint32_t>(generations_.size());
  generations_.push_back(0);
  live_.push_back(true);
  return Entity{index, 0};
}

void World::despawn(Entity e) {
  if (!alive(e)) return;
  detach_from_hierarchy(e);
  for (ComponentPool* pool : pool_list_)
    pool->remove(e, tick_);
  live_[e.index] = false;
  ++generations_[e.index];
  free_slots_.push_back(e.index);
  --live_count_;
}

void World::forget_removals_before(Tick tick) {
  for (auto& pool : pools_) {
    if (pool && !pool->removed().empty()) pool->forget_removals_before(tick);
  }
}

void World::detach_from_hierarchy(Entity e) {
  remove_parent(*this, e);
  if (const Children* children = get<Children>(e)) {
    const std::vector<Entity> orphans = children->entities;
    for (const Entity child : orphans)
      remove<Parent>(child);
  }
}

}  // namespace engine
