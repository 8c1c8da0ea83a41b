#pragma once

namespace engine {

// Enlarges every UI length (a resource): one UI pixel is `scale` logical window pixels.
struct UiScale {
  float scale = 1.0f;
};

}  // namespace engine
