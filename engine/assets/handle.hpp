#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace engine {

// Asset ids are unique across all asset types of the process, so that untyped bookkeeping (load states,
// labels) can key on the id alone. 0 is "no asset"; the first few ids are reserved for built-ins.
using AssetId = uint32_t;

inline constexpr AssetId NO_ASSET_ID = 0;
inline constexpr AssetId DEFAULT_IMAGE_ID = 1;
inline constexpr AssetId FIRST_FREE_ASSET_ID = 16;

// Hands out a fresh id; safe from any thread.
AssetId next_asset_id();
// A fresh stamp for a store whose set of present assets changed: unique in the process, never 0.
uint64_t next_presence_stamp();

// A small copyable name for an asset of type T in its `AssetStore<T>`. Copying a handle never loads
// anything again; a handle stays valid whether or not its asset has arrived yet.
template <class T>
struct Handle {
  AssetId id = NO_ASSET_ID;

  constexpr bool is_null() const { return id == NO_ASSET_ID; }
  friend constexpr bool operator==(Handle, Handle) = default;
  friend constexpr auto operator<=>(Handle, Handle) = default;
};

template <class T>
Handle<T> make_handle() {
  return Handle<T>{next_asset_id()};
}

}  // namespace engine

template <class T>
struct std::hash<engine::Handle<T>> {
  std::size_t operator()(engine::Handle<T> handle) const noexcept { return std::hash<uint32_t>{}(handle.id); }
};
