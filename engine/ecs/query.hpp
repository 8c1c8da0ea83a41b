#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/ecs/component_pool.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/tick.hpp"

namespace engine {

class World;

// Query terms besides `const T` (read), `T` (write, yields `Mut<T>`) and `Entity`.
template <class T>
struct With {};
template <class T>
struct Without {};
template <class T>
struct Optional {};
// Only items whose component was added (or changed, which includes added) since the system last ran.
template <class T>
struct Added {};
template <class T>
struct Changed {};

// Write access to one component value. Reading through `read()` leaves it untouched; `write()`, `*` and
// `->` stamp it as changed, so a system that only looks and decides not to write causes no change.
template <class T>
class Mut {
 public:
  Mut() = default;
  // `latest` is the pool's latest change (see `ComponentPool::latest_change`).
  Mut(T* value, Tick* changed, Tick tick, Tick* latest)
      : value_(value), changed_(changed), latest_(latest), tick_(tick) {}

  explicit operator bool() const { return value_ != nullptr; }
  const T& read() const { return *value_; }
  T& write() const {
    *changed_ = tick_;
    if (*latest_ < tick_) *latest_ = tick_;
    return *value_;
  }
  T& operator*() const { return write(); }
  T* operator->() const { return &write(); }
  // When the value was last written (or added).
  Tick last_changed() const { return *changed_; }
  // The same access, noting the pool's latest change in `latest` instead: a loop split over threads
  // gives each its own note, and one write through the pool's own note afterwards merges them.
  Mut noting_latest_in(Tick* latest) const { return Mut(value_, changed_, tick_, latest); }

 private:
  T* value_ = nullptr;
  Tick* changed_ = nullptr;
  Tick* latest_ = nullptr;
  Tick tick_ = 0;
};

namespace detail {

// The loop's inner functions are forced inline: one out-of-line call per entity costs more than the
// whole lookup.

// A query's copy of one pool's lookup arrays. Queries live for one system run (or one loop in a test),
// during which no structural change happens, so the arrays cannot move under them. Each term adds only
// the arrays it reads, which keeps the loop's working set small.
struct PoolView {
  const uint32_t* sparse = nullptr;
  const Entity* dense = nullptr;
  uint32_t sparse_size = 0;
  uint32_t size = 0;
  uint64_t layout = 0;

  void bind(const ComponentPool& pool) {
    sparse = pool.sparse_data();
    dense = pool.dense_data();
    sparse_size = pool.sparse_size();
    size = pool.size();
    layout = pool.layout();
  }
  bool exists() const { return dense != nullptr; }
  // `hint` is the entity's place in the pool that drives the loop: pools filled together line up, and
  // the driver itself always does, so the sparse lookup is only the fallback.
  // `at` holds this term's place for the loop's previous entity: entities spawned together sit one
  // after another in every pool, so the place after it is the next best guess.
  [[gnu::always_inline]] bool locate(Entity e, uint32_t& at, uint32_t hint) const {
    if (hint < size && std::bit_cast<uint64_t>(dense[hint]) == std::bit_cast<uint64_t>(e)) {
      at = hint;
      return true;
    }
    if (const uint32_t next = at + 1;
        next < size && std::bit_cast<uint64_t>(dense[next]) == std::bit_cast<uint64_t>(e)) {
      at = next;
      return true;
    }
    if (e.index >= sparse_size) return false;  // also when the pool does not exist
    at = sparse[e.index];
    return at < size && std::bit_cast<uint64_t>(dense[at]) == std::bit_cast<uint64_t>(e);
  }
};

template <class T>
struct IsMut : std::false_type {};
template <class T>
struct IsMut<Mut<T>> : std::true_type {};

// Every term: `required` (only entities that have it), `view` (what drives or filters the loop),
// `bind`, `match` and `fetch` (a tuple of zero or one item).
template <class Term>
struct QueryTerm;

template <class T>
struct QueryTerm<const T> {
  static constexpr bool required = true;
  PoolView view;
  const T* values = nullptr;
  template <class W>
  void bind(W& world) {
    if (const auto* pool = world.template pool_of<T>()) view.bind(*pool), values = pool->values_data();
  }
  [[gnu::always_inline]] bool match(Entity e, uint32_t& at, uint32_t hint, const SystemTicks&) const {
    return view.locate(e, at, hint);
  }
  std::tuple<const T&> fetch(Entity, uint32_t at, Tick) const { return {values[at]}; }
};

template <class T>
struct QueryTerm {
  static_assert(!IsMut<T>::value, "write access is the plain term `T`; it yields Mut<T>");
  static constexpr bool required = true;
  PoolView view;
  T* values = nullptr;
  Tick* changed = nullptr;
  Tick* latest = nullptr;
  template <class W>
  void bind(W& world) {
    if (auto* pool = world.template pool_of<T>()) {
      view.bind(*pool);
      values = pool->values_data();
      changed = pool->changed_data();
      latest = pool->latest_change_data();
    }
  }
  [[gnu::always_inline]] bool match(Entity e, uint32_t& at, uint32_t hint, const SystemTicks&) const {
    return view.locate(e, at, hint);
  }
  std::tuple<Mut<T>> fetch(Entity, uint32_t at, Tick tick) const {
    return {Mut<T>(&values[at], &changed[at], tick, latest)};
  }
};

template <>
struct QueryTerm<Entity> {
  static constexpr bool required = false;
  PoolView view;
  template <class W>
  void bind(W&) {}
  bool match(Entity, uint32_t&, uint32_t, const SystemTicks&) const { return true; }
  std::tuple<Entity> fetch(Entity e, uint32_t, Tick) const { return {e}; }
};

template <class T>
struct QueryTerm<Optional<const T>> : QueryTerm<const T> {
  static constexpr bool required = false;
  bool match(Entity e, uint32_t& at, uint32_t hint, const SystemTicks&) const {
    if (!this->view.locate(e, at, hint)) at = ComponentPool::absent;
    return true;
  }
  std::tuple<const T*> fetch(Entity, uint32_t at, Tick) const {
    return {at == ComponentPool::absent ? nullptr : &this->values[at]};
  }
};

template <class T>
struct QueryTerm<Optional<T>> : QueryTerm<T> {
  static constexpr bool required = false;
  bool match(Entity e, uint32_t& at, uint32_t hint, const SystemTicks&) const {
    if (!this->view.locate(e, at, hint)) at = ComponentPool::absent;
    return true;
  }
  std::tuple<Mut<T>> fetch(Entity, uint32_t at, Tick tick) const {
    if (at == ComponentPool::absent) return {Mut<T>()};
    return {Mut<T>(&this->values[at], &this->changed[at], tick, this->latest)};
  }
};

template <class T>
struct QueryTerm<With<T>> {
  static constexpr bool required = true;
  PoolView view;
  template <class W>
  void bind(W& world) {
    if (const auto* pool = world.template pool_of<T>()) view.bind(*pool);
  }
  [[gnu::always_inline]] bool match(Entity e, uint32_t& at, uint32_t hint, const SystemTicks&) const {
    return view.locate(e, at, hint);
  }
  std::tuple<> fetch(Entity, uint32_t, Tick) const { return {}; }
};

template <class T>
struct QueryTerm<Without<T>> : QueryTerm<With<T>> {
  static constexpr bool required = false;
  bool match(Entity e, uint32_t& at, uint32_t hint, const SystemTicks&) const {
    return !this->view.locate(e, at, hint);
  }
};

// Added and Changed read one tick array each, and none at all while the pool has no news.
template <class T, bool ByAdded>
struct StampTerm {
  static constexpr bool required = true;
  PoolView view;
  const Tick* stamps = nullptr;
  const Tick* latest = nullptr;  // the pool's latest change, which bounds its added stamps too
  template <class W>
  void bind(W& world) {
    if (const auto* pool = world.template pool_of<T>()) {
      view.bind(*pool);
      stamps = ByAdded ? pool->added_data() : pool->changed_data();
      latest = pool->latest_change_data();
    }
  }
  // Read when a loop starts, so that the run's own writes before it count as they always have.
  bool may_match(const SystemTicks& ticks) const { return latest && ticks.is_new(*latest); }
  [[gnu::always_inline]] bool match(Entity e, uint32_t& at, uint32_t hint, const SystemTicks& ticks) const {
    return view.locate(e, at, hint) && ticks.is_new(stamps[at]);
  }
  std::tuple<> fetch(Entity, uint32_t, Tick) const { return {}; }
};

template <class T>
struct QueryTerm<Added<T>> : StampTerm<T, true> {};
template <class T>
struct QueryTerm<Changed<T>> : StampTerm<T, false> {};

// Whether any entity may pass the term; only change filters can tell that no entity will.
template <class Term>
bool may_match(const Term& term, const SystemTicks& ticks) {
  if constexpr (requires { term.may_match(ticks); }) {
    return term.may_match(ticks);
  } else {
    return true;
  }
}

}  // namespace detail

// Iterates the entities that have every required term, in the dense order of the smallest required pool:
// the same world gives the same order every time. Items are tuples, so `for (auto [e, pos] : query)`.
template <class... Terms>
class Query {
  static_assert((detail::QueryTerm<Terms>::required || ...), "a query needs at least one required component");
  static constexpr std::size_t term_count = sizeof...(Terms);
  using Slots = std::array<uint32_t, term_count>;

 public:
  using Item = decltype(std::tuple_cat(std::declval<detail::QueryTerm<Terms>&>().fetch(Entity{}, 0, 0)...));

  Query(World& world, SystemTicks ticks);

  // Carries its own copy of the pool views, so that the loop does not read them back through the
  // query after every write.
  class Iterator {
   public:
    Iterator(const Query* query, uint32_t position)
        : terms_(query->terms_),
          ticks_(query->ticks_),
          entities_(query->driver_entities_),
          end_(query->driver_size_),
          position_(position) {
      settle();
    }
    [[gnu::always_inline]] Item operator*() const {
      return fetch_all(terms_, entities_[position_], slots_, ticks_.this_run,
                       std::index_sequence_for<Terms...>{});
    }
    // The item's place in the pool that drives the loop (see `layout`).
    uint32_t place() const { return position_; }
    [[gnu::always_inline]] Iterator& operator++() {
      ++position_;
      settle();
      return *this;
    }
    bool operator==(const Iterator& other) const { return position_ == other.position_; }

   private:
    [[gnu::always_inline]] void settle() {
      while (position_ < end_ && !match_from<0>(terms_, ticks_, entities_[position_], slots_, position_))
        ++position_;
    }
    std::tuple<detail::QueryTerm<Terms>...> terms_;
    SystemTicks ticks_;
    const Entity* entities_;
    uint32_t end_;
    uint32_t position_;
    Slots slots_{};
  };

  // A change filter whose pool changed nothing since the last run skips the loop outright.
  Iterator begin() const { return Iterator(this, news() ? 0 : driver_size_); }
  Iterator end() const { return Iterator(this, driver_size_); }

  // The items at places [from, to) of the pool that drives the loop (see `driver_size`), so that a
  // loop can be cut into pieces that together visit what the whole loop would, in the same order.
  struct Range {
    Iterator first, last;
    Iterator begin() const { return first; }
    Iterator end() const { return last; }
  };
  Range range(uint32_t from, uint32_t to) const {
    to = std::min(to, driver_size_);
    const Iterator last(this, to);
    return {news() ? Iterator(this, std::min(from, to)) : last, last};
  }
  uint32_t driver_size() const { return driver_size_; }

  // The layout of the pool that drives the loop (see `ComponentPool::layout`), whose places
  // `Iterator::place` gives. For a query of one component, an entity's place in its pool
  // (`ComponentPool::absent` without one) and the item at a place, so that a loop that visits the same
  // entities every frame can keep their places while the layout holds instead of looking them up.
  uint64_t layout() const { return layout_; }
  uint32_t place_of(Entity e) const {
    static_assert(term_count == 1, "places belong to the pool of a one-component query");
    Slots slots{};
    return driver_entities_ && match(e, slots) ? slots[0] : ComponentPool::absent;
  }
  Item at(uint32_t place) const {
    static_assert(term_count == 1, "places belong to the pool of a one-component query");
    return fetch(driver_entities_[place], Slots{place});
  }

  std::optional<Item> get(Entity e) const {
    Slots slots{};
    if (!driver_entities_ || !match(e, slots)) return std::nullopt;
    return fetch(e, slots);
  }
  bool contains(Entity e) const {
    Slots slots{};
    return driver_entities_ && match(e, slots);
  }
  // The one matching item, or nothing when there are none or several.
  std::optional<Item> single() const {
    auto it = begin();
    if (it == end()) return std::nullopt;
    Item item = *it;
    if (++it != end()) return std::nullopt;
    return item;
  }
  std::size_t count() const {
    std::size_t n = 0;
    for (auto it = begin(); it != end(); ++it)
      ++n;
    return n;
  }
  bool empty() const { return begin() == end(); }
  // The ticks of the run the query belongs to (`this_run` is what its writes stamp).
  const SystemTicks& ticks() const { return ticks_; }

 private:
  using TermViews = std::tuple<detail::QueryTerm<Terms>...>;

  bool news() const {
    return std::apply([&](const auto&... term) { return (detail::may_match(term, ticks_) && ...); }, terms_);
  }

  bool match(Entity e, Slots& slots) const {
    return match_from<0>(terms_, ticks_, e, slots, ComponentPool::absent);
  }
  Item fetch(Entity e, const Slots& slots) const {
    return fetch_all(terms_, e, slots, ticks_.this_run, std::index_sequence_for<Terms...>{});
  }
  // `position` is the entity's place in the driving pool, or `absent` for a lookup by id.
  template <std::size_t I>
  [[gnu::always_inline]] static bool match_from(const TermViews& terms, const SystemTicks& ticks, Entity e,
                                                Slots& slots, uint32_t position) {
    if constexpr (I == term_count) {
      return true;
    } else {
      return std::get<I>(terms).match(e, slots[I], position, ticks) &&
             match_from<I + 1>(terms, ticks, e, slots, position);
    }
  }
  template <std::size_t... I>
  [[gnu::always_inline]] static Item fetch_all(const TermViews& terms, Entity e, const Slots& slots,
                                               Tick tick, std::index_sequence<I...>) {
    return std::tuple_cat(std::get<I>(terms).fetch(e, slots[I], tick)...);
  }

  std::tuple<detail::QueryTerm<Terms>...> terms_;
  const Entity* driver_entities_ = nullptr;
  uint32_t driver_size_ = 0;
  uint64_t layout_ = 0;  // the driving pool's
  SystemTicks ticks_;
};

}  // namespace engine

#include "engine/ecs/world.hpp"

namespace engine {

template <class... Terms>
Query<Terms...>::Query(World& world, SystemTicks ticks) : ticks_(ticks) {
  bool missing = false;
  const detail::PoolView* driver = nullptr;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (std::get<I>(terms_).bind(world), ...);
    const auto consider = [&](const detail::PoolView& view, bool required) {
      if (!required) return;
      if (!view.exists()) {
        missing = true;
      } else if (!driver || view.size < driver->size) {
        driver = &view;
      }
    };
    (consider(std::get<I>(terms_).view, detail::QueryTerm<Terms>::required), ...);
  }
  (std::index_sequence_for<Terms...>{});
  if (missing || !driver) return;
  driver_entities_ = driver->dense;
  driver_size_ = driver->size;
  layout_ = driver->layout;
}

}  // namespace engine
