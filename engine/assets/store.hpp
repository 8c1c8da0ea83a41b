#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/assets/load_state.hpp"

namespace engine {

// Every asset of one type (a resource). Written on the main thread only: the asset server's hand-back
// system puts loaded assets here. Each asset carries a revision that grows whenever it is taken for
// writing, so that a consumer (the renderer's GPU copies) can tell when to upload again.
template <class T>
class AssetStore {
 public:
  const T* get(Handle<T> handle) const {
    const auto found = entries_.find(handle.id);
    return found == entries_.end() || !found->second.value ? nullptr : &*found->second.value;
  }
  // Taking an asset for writing counts as a modification, whether or not it is then written.
  T* get_mut(Handle<T> handle) {
    const auto found = entries_.find(handle.id);
    if (found == entries_.end() || !found->second.value) return nullptr;
    Entry& entry = found->second;
    ++entry.revision;
    if (!entry.modified_queued) {
      entry.modified_queued = true;
      events_.push_back({AssetEvent<T>::Kind::Modified, handle});
    }
    return &*entry.value;
  }
  bool contains(Handle<T> handle) const { return get(handle) != nullptr; }
  // Renewed whenever an asset appears or goes (not when one is modified): a reader that noted the stamp
  // may keep its own table of which ids are present for as long as the stamp stays the same.
  uint64_t presence_stamp() const { return presence_stamp_; }
  // `get` and `revision` in one look-up.
  std::pair<const T*, uint64_t> get_with_revision(Handle<T> handle) const {
    const auto found = entries_.find(handle.id);
    if (found == entries_.end()) return {nullptr, 0};
    return {found->second.value ? &*found->second.value : nullptr, found->second.revision};
  }

  // A run-time asset under a fresh handle.
  Handle<T> add(T value) {
    const Handle<T> handle = make_handle<T>();
    insert(handle, std::move(value));
    return handle;
  }
  // Puts `value` under `handle` (a loaded asset arriving, or a replacement): added or modified.
  void insert(Handle<T> handle, T value) {
    Entry& entry = entries_[handle.id];
    const bool existed = entry.value.has_value();
    entry.value = std::move(value);
    entry.state = LoadState::Loaded;
    ++entry.revision;
    if (!existed) {
      presence_stamp_ = next_presence_stamp();
      events_.push_back({AssetEvent<T>::Kind::Added, handle});
    } else if (!entry.modified_queued) {
      entry.modified_queued = true;
      events_.push_back({AssetEvent<T>::Kind::Modified, handle});
    }
  }
  std::optional<T> remove(Handle<T> handle) {
    const auto found = entries_.find(handle.id);
    if (found == entries_.end()) return std::nullopt;
    std::optional<T> out = std::move(found->second.value);
    entries_.erase(found);
    presence_stamp_ = next_presence_stamp();
    if (out) events_.push_back({AssetEvent<T>::Kind::Removed, handle});
    return out;
  }

  // Bookkeeping for the asset server: a load was started or has failed for this handle.
  void mark_loading(Handle<T> handle) {
    Entry& entry = entries_[handle.id];
    if (!entry.value) entry.state = LoadState::Loading;
  }
  void mark_failed(Handle<T> handle) {
    Entry& entry = entries_[handle.id];
    if (entry.value) return;
    entry.state = LoadState::Failed;
    events_.push_back({AssetEvent<T>::Kind::Failed, handle});
  }

  LoadState state(Handle<T> handle) const {
    const auto found = entries_.find(handle.id);
    return found == entries_.end() ? LoadState::NotLoaded : found->second.state;
  }
  // 0 while absent; grows with every insert and every `get_mut`.
  uint64_t revision(Handle<T> handle) const {
    const auto found = entries_.find(handle.id);
    return found == entries_.end() ? 0 : found->second.revision;
  }

  std::size_t size() const {
    std::size_t count = 0;
    for (const auto& [id, entry] : entries_)
      count += entry.value ? 1 : 0;
    return count;
  }
  // Visits every present asset as (handle, const T&), in no particular order.
  template <class F>
  void for_each(F&& visit) const {
    for (const auto& [id, entry] : entries_) {
      if (entry.value) visit(Handle<T>{id}, *entry.value);
    }
  }

  // The changes since the last call, oldest first; the hand-back system turns them into messages.
  std::vector<AssetEvent<T>> take_events() {
    for (const auto& event : events_) {
      if (event.kind == AssetEvent<T>::Kind::Modified || event.kind == AssetEvent<T>::Kind::Added) {
        const auto found = entries_.find(event.handle.id);
        if (found != entries_.end()) found->second.modified_queued = false;
      }
    }
    return std::exchange(events_, {});
  }

 private:
  struct Entry {
    std::optional<T> value;
    LoadState state = LoadState::NotLoaded;
    uint64_t revision = 0;
    bool modified_queued = false;
  };

  std::unordered_map<AssetId, Entry> entries_;
  std::vector<AssetEvent<T>> events_;
  uint64_t presence_stamp_ = next_presence_stamp();
};

}  // namespace engine
