#include "engine/assets/handle.hpp"

#include <atomic>

namespace engine {

AssetId next_asset_id() {
  static std::atomic<AssetId> next{FIRST_FREE_ASSET_ID};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
