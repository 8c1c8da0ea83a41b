#pragma once
// Modal overlays that stand exactly while a flag says so: a veil over the whole screen with the overlay's
// content in a centred column.

#include <tuple>

#include "engine/ecs/deferred.hpp"
#include "engine/ui/node.hpp"

namespace client {

// The veil's node: the whole screen, its children in a column centred both ways, `row_gap` apart.
engine::UiNode veil_column_node(float row_gap);

// Despawns the overlay while it is not wanted; true when it is wanted and not there yet, so that the caller
// spawns it.
template <class Roots>
bool overlay_missing(engine::Deferred& commands, bool wanted, Roots& roots) {
  const auto first = roots.begin();
  if (!wanted) {
    if (first != roots.end()) commands.despawn_recursive(std::get<0>(*first));
    return false;
  }
  return first == roots.end();
}

}  // namespace client
