/*
 * Two process-wide atomic counters hand out unique numbers; relaxed order is enough, since no
 * other memory depends on them.
 */
#include "engine/assets/handle.hpp"

#include <atomic>

namespace engine {

AssetId next_asset_id() {
  static std::atomic<AssetId> next{FIRST_FREE_ASSET_ID};
  return next.fetch_add(1, std::memory_order_relaxed);
}

uint64_t next_presence_stamp() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace engine
