#include "engine/render/overlay.hpp"

#include <algorithm>

namespace engine {

void RenderHooks::add_overlay(int32_t order, std::string name,
                              std::function<void(World&, const OverlayContext&)> draw) {
  // After every pass of the same order: passes of equal order run in the order they were added.
  const auto at = std::upper_bound(overlay_passes.begin(), overlay_passes.end(), order,
                                   [](int32_t value, const OverlayPass& pass) { return value < pass.order; });
  overlay_passes.insert(at, {order, std::move(name), std::move(draw)});
}

void RenderHooks::add_world_hook(std::string name, std::function<void(World&, const ViewDrawContext&)> draw) {
  world_hooks.push_back({std::move(name), std::move(draw)});
}

}  // namespace engine
