#pragma once
// Where a world object is heading: the position and facing it eases towards, written from each snapshot.

#include <glm/vec3.hpp>

namespace client {

struct RenderTarget {
  glm::vec3 position{0.0f};
};

// Objects without one (the trade chest) are never moved by the snapshot sync or the easing.
struct YawTarget {
  float yaw = 0.0f;  // radians
};

}  // namespace client
