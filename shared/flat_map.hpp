#pragma once
// A map kept as one sorted array of (key, value) pairs: lookups by binary search, iteration in ascending key
// order, and one allocation for the whole map instead of one per entry. Entries that arrive in ascending key
// order, as every map on the wire does, each cost one comparison and go on the back; others go in by binary
// search. Inserting moves the later entries, so references stay valid only until the next insertion or
// removal.
//
// Text keys are looked up by anything that reads as a string_view, without building a key.

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "shared/text.hpp"

namespace shared {

// One entry, read like the pair of a standard map. A new entry's value is built with `V{}`, not `V()`: for a
// record that is member by member, where `V()` would first clear the whole record, room for all its nested
// entries included.
template <class K, class V>
struct MapEntry {
  K first;
  V second;

  MapEntry(K key, V value) : first(std::move(key)), second(std::move(value)) {}
  template <class Key, class... Args>
  explicit MapEntry(std::piecewise_construct_t, Key&& key, Args&&... args)
      : first(std::forward<Key>(key)), second{std::forward<Args>(args)...} {}

  friend bool operator==(const MapEntry&, const MapEntry&) = default;
};

template <class K, class V, class Storage = std::vector<MapEntry<K, V>>>
class FlatMap {
 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = MapEntry<K, V>;
  using iterator = typename Storage::iterator;
  using const_iterator = typename Storage::const_iterator;

  // A key of another type that compares with K directly: texts with string views and literals.
  template <class Q>
  static constexpr bool transparent = std::is_same_v<K, Text>&& TextLike<Q> && !std::is_same_v<Q, K>;

  FlatMap() = default;
  // Like a map built from a list: for a repeated key the first entry stays.
  FlatMap(std::initializer_list<value_type> entries) {
    entries_.reserve(entries.size());
    for (const value_type& entry : entries)
      try_emplace(entry.first, entry.second);
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  size_t capacity() const { return entries_.capacity(); }
  void reserve(size_t count) { entries_.reserve(count); }

  iterator find(const K& key) { return find_key(*this, key); }
  const_iterator find(const K& key) const { return find_key(*this, key); }
  template <class Q>
  requires transparent<Q> iterator find(const Q& key) { return find_key(*this, std::string_view(key)); }
  template <class Q>
  requires transparent<Q> const_iterator find(const Q& key)
  const { return find_key(*this, std::string_view(key)); }

  bool contains(const K& key) const { return find(key) != end(); }
  template <class Q>
  requires transparent<Q>
  bool contains(const Q& key) const { return find(key) != end(); }

  V& at(const K& key) { return present(find(key), end())->second; }
  const V& at(const K& key) const { return present(find(key), end())->second; }
  template <class Q>
  requires transparent<Q> V& at(const Q& key) { return present(find(key), end())->second; }
  template <class Q>
  requires transparent<Q>
  const V& at(const Q& key) const { return present(find(key), end())->second; }

  // Adds an entry built from `args` unless the key is there already; the bool says whether it was added.
  template <class Key, class... Args>
  std::pair<iterator, bool> try_emplace(Key&& key, Args&&... args) {
    if constexpr (!transparent<std::remove_cvref_t<Key>> && !std::is_same_v<std::remove_cvref_t<Key>, K>) {
      return try_emplace(K(std::forward<Key>(key)), std::forward<Args>(args)...);
    } else {
      return add(std::forward<Key>(key), std::forward<Args>(args)...);
    }
  }
  template <class Key, class Value>
  std::pair<iterator, bool> emplace(Key&& key, Value&& value) {
    return try_emplace(std::forward<Key>(key), std::forward<Value>(value));
  }
  template <class Key, class Value>
  std::pair<iterator, bool> insert_or_assign(Key&& key, Value&& value) {
    auto [at, added] = try_emplace(std::forward<Key>(key));
    at->second = std::forward<Value>(value);
    return {at, added};
  }
  template <class Key>
  V& operator[](Key&& key) {
    return try_emplace(std::forward<Key>(key)).first->second;
  }

  iterator erase(const_iterator at) { return entries_.erase(at); }
  size_t erase(const K& key) {
    const iterator at = find(key);
    if (at == end()) return 0;
    entries_.erase(at);
    return 1;
  }

  friend bool operator==(const FlatMap& a, const FlatMap& b) { return a.entries_ == b.entries_; }

 private:
  template <class Key, class... Args>
  std::pair<iterator, bool> add(Key&& key, Args&&... args) {
    if (entries_.empty() || entries_.back().first < key) {
      entries_.emplace_back(std::piecewise_construct, std::forward<Key>(key), std::forward<Args>(args)...);
      return {std::prev(entries_.end()), true};
    }
    const iterator at = lower_bound(key);
    if (at != entries_.end() && !(key < at->first)) return {at, false};
    const auto index = at - entries_.begin();
    entries_.insert(
        at, value_type(std::piecewise_construct, std::forward<Key>(key), std::forward<Args>(args)...));
    return {entries_.begin() + index, true};
  }

  template <class Q>
  iterator lower_bound(const Q& key) {
    return first_not_below(*this, key);
  }

  template <class Self, class Q>
  static auto first_not_below(Self& self, const Q& key) {
    return std::lower_bound(self.entries_.begin(), self.entries_.end(), key,
                            [](const value_type& entry, const Q& wanted) { return entry.first < wanted; });
  }

  template <class Self, class Q>
  static auto find_key(Self& self, const Q& key) {
    const auto at = first_not_below(self, key);
    return at != self.entries_.end() && !(key < at->first) ? at : self.entries_.end();
  }

  template <class It>
  static It present(It at, It end) {
    if (at == end) throw std::out_of_range("FlatMap::at: no such key");
    return at;
  }

  Storage entries_;
};

}  // namespace shared
