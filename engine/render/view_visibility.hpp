#pragma once

namespace engine {

// Set by the renderer each frame: the entity's bounds are inside at least one camera's view. Inserted on
// every drawable entity (mesh and material) the renderer sees.
struct ViewVisibility {
  bool visible = false;
};

}  // namespace engine
