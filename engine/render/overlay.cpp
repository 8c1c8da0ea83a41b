#include "engine/render/overlay.hpp"

#include <algorithm>

namespace engine {

void RenderHooks::insert_overlay(OverlayPass pass) {
  // After every pass of the same order: passes of equal order run in the order they were added.
  const auto at = std::upper_bound(
      overlay_passes.begin(), overlay_passes.end(), pass.order,
      [](int32_t value, const std::shared_ptr<const OverlayPass>& other) { return value < other->order; });
  overlay_passes.insert(at, std::make_shared<const OverlayPass>(std::move(pass)));
}

}  // namespace engine
