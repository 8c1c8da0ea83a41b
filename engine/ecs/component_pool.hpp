#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/tick.hpp"

namespace engine {

// A sparse set: `sparse` maps an entity's slot index to its place in the dense arrays, which hold the
// entities, their change ticks and (in the typed pool) their values in the same order for tight loops.
class ComponentPool {
 public:
  static constexpr uint32_t absent = UINT32_MAX;

  virtual ~ComponentPool() = default;

  uint32_t size() const { return static_cast<uint32_t>(dense_.size()); }
  const std::vector<Entity>& entities() const { return dense_; }

  uint32_t find(Entity e) const {
    if (e.index >= sparse_.size()) return absent;
    const uint32_t at = sparse_[e.index];
    return (at != absent && dense_[at] == e) ? at : absent;
  }
  bool contains(Entity e) const { return find(e) != absent; }

  // Renewed by every structural change (a value added or removed, which may move others), unique across
  // the process: a reader that keeps places found here may use them while the layout it saw holds.
  uint64_t layout() const { return layout_; }

  // Raw views for query loops; valid until the next structural change of this pool.
  const uint32_t* sparse_data() const { return sparse_.data(); }
  uint32_t sparse_size() const { return static_cast<uint32_t>(sparse_.size()); }
  const Entity* dense_data() const { return dense_.data(); }
  const Tick* added_data() const { return added_.data(); }
  Tick* changed_data() { return changed_.data(); }
  const Tick* changed_data() const { return changed_.data(); }

  Tick last_removal() const { return last_removal_; }
  ChangeTicks ticks(uint32_t at) const { return {added_[at], changed_[at]}; }
  void set_changed(uint32_t at, Tick tick) {
    changed_[at] = tick;
    note_change(tick);
  }
  // No value of the pool was changed (or added) later than this, so a change filter that has seen this
  // tick already need not look at any value. Whoever writes `changed_data()` keeps it with `note_change`.
  Tick latest_change() const { return latest_change_; }
  Tick* latest_change_data() { return &latest_change_; }
  const Tick* latest_change_data() const { return &latest_change_; }
  void note_change(Tick tick) {
    if (latest_change_ < tick) latest_change_ = tick;
  }

  // `tick` is kept as the pool's latest removal (a removal leaves no value to stamp, so a reader that must
  // notice lost components compares this one tick and looks closer only when it is new) and stamps the
  // removal in the pool's log of removals (see `removed`).
  bool remove(Entity e, Tick tick) {
    const uint32_t at = find(e);
    if (at == absent) return false;
    last_removal_ = tick;
    if (logs_removals_) removed_.push_back({e, tick});
    layout_ = new_layout();
    const uint32_t last = size() - 1;
    if (at != last) {
      dense_[at] = dense_[last];
      added_[at] = added_[last];
      changed_[at] = changed_[last];
      sparse_[dense_[at].index] = at;
    }
    move_value(at, last);
    dense_.pop_back();
    added_.pop_back();
    changed_.pop_back();
    sparse_[e.index] = absent;
    return true;
  }

  // Entities that lost this component (removed, or despawned with it) and when, oldest first; the world
  // forgets old entries every frame, so only recent removals are here.
  struct Removal {
    Entity entity;
    Tick tick = 0;
  };
  const std::vector<Removal>& removed() const { return removed_; }
  // Removals are logged only once some system reads them, so a pool nobody watches pays nothing.
  void log_removals() { logs_removals_ = true; }
  void forget_removals_before(Tick tick) {
    const auto keep =
        std::find_if(removed_.begin(), removed_.end(), [tick](const Removal& r) { return r.tick >= tick; });
    removed_.erase(removed_.begin(), keep);
  }

 protected:
  uint32_t push_slot(Entity e, Tick tick) {
    if (e.index >= sparse_.size()) sparse_.resize(std::size_t{e.index} + 1, absent);
    layout_ = new_layout();
    const uint32_t at = size();
    sparse_[e.index] = at;
    dense_.push_back(e);
    added_.push_back(tick);
    changed_.push_back(tick);
    note_change(tick);
    return at;
  }

  // Moves the value at `from` into `to` (unless they are equal) and drops the last value.
  virtual void move_value(uint32_t to, uint32_t from) = 0;

 private:
  static uint64_t new_layout() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
  }

  std::vector<uint32_t> sparse_;
  std::vector<Entity> dense_;
  // Apart, so that marking items changed in a loop writes one dense array of plain counters.
  std::vector<Tick> added_;
  std::vector<Tick> changed_;
  uint64_t layout_ = new_layout();
  Tick last_removal_ = 0;
  Tick latest_change_ = 0;
  std::vector<Removal> removed_;
  bool logs_removals_ = false;
};

// Values start on a cache line, so that a value of a line's size (a world placement) takes one line
// rather than straddling two: the propagation and the cull read and write thousands of them a frame.
template <class T>
struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::align_val_t LINE{64};
  CacheLineAllocator() = default;
  template <class U>
  CacheLineAllocator(const CacheLineAllocator<U>&) {}  // NOLINT: converts as allocators must
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), LINE)); }
  void deallocate(T* p, std::size_t) { ::operator delete(p, LINE); }
  friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) { return true; }
};

template <class T>
class TypedPool final : public ComponentPool {
 public:
  using value_type = T;

  T* values_data() { return values_.data(); }
  const T* values_data() const { return values_.data(); }
  T& value(uint32_t at) { return values_[at]; }
  const T& value(uint32_t at) const { return values_[at]; }

  // Adds or replaces; a replacement counts as a change, a new value as added and changed.
  template <class U>
  T& put(Entity e, U&& v, Tick tick) {
    const uint32_t at = find(e);
    if (at != absent) {
      values_[at] = std::forward<U>(v);
      set_changed(at, tick);
      return values_[at];
    }
    values_.push_back(std::forward<U>(v));
    push_slot(e, tick);
    return values_.back();
  }

 private:
  void move_value(uint32_t to, uint32_t from) override {
    if (to != from) values_[to] = std::move(values_[from]);
    values_.pop_back();
  }

  std::vector<T, CacheLineAllocator<T>> values_;
};

}  // namespace engine
