#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "engine/ecs/component_pool.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/tick.hpp"

namespace engine {

// The entities that lost their `T` (removed, or despawned) since the system last ran, oldest first. An
// entity may appear more than once and may be gone by now. The world keeps two frames of removals, so a
// system that skipped a frame may miss some.
template <class T>
class Removed {
 public:
  using Entry = ComponentPool::Removal;

  Removed() = default;
  Removed(const ComponentPool* pool, SystemTicks ticks) {
    if (!pool) return;
    const auto& log = pool->removed();
    const auto first =
        std::partition_point(log.begin(), log.end(), [&](const Entry& r) { return !ticks.is_new(r.tick); });
    entries_ = std::span<const Entry>(first, log.end());
  }

  class Iterator {
   public:
    explicit Iterator(const Entry* at) : at_(at) {}
    Entity operator*() const { return at_->entity; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const Entry* at_;
  };

  Iterator begin() const { return Iterator(entries_.data()); }
  Iterator end() const { return Iterator(entries_.data() + entries_.size()); }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

 private:
  std::span<const Entry> entries_;
};

}  // namespace engine
