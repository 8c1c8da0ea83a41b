#include "engine/assets/handle.hpp"

#include <atomic>

namespace engine {

AssetId next_asset_id() {
  static std::atomic<AssetId> next{first_free_asset_id};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
