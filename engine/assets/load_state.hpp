#pragma once

#include <cstdint>

#include "engine/assets/handle.hpp"

namespace engine {

// Where an asset stands: never asked for (or a handle from elsewhere), on its way, usable, or given up.
enum class LoadState : uint8_t { NotLoaded, Loading, Loaded, Failed };

// Sent as engine messages (`Messages<AssetEvent<T>>`) once per change, from first/pre-update on.
template <class T>
struct AssetEvent {
  enum class Kind : uint8_t { Added, Modified, Removed, Failed };

  Kind kind = Kind::Added;
  Handle<T> handle;

  friend bool operator==(const AssetEvent&, const AssetEvent&) = default;
};

}  // namespace engine
