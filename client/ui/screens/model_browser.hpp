#pragma once
// The Game Info screen's model browser: the `.glb` files of the models folder and the view of the picked
// one (orbit, zoom, pan, turning and the display transform under edit). Kept for the whole process; the
// view is reset each time the screen is left.

#include <glm/vec2.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "client/world/grips.hpp"

namespace client {

inline constexpr float MODEL_VIEW_DISTANCE = 3.6f;

// One listed file: its path below the models folder (forward slashes) and its size in bytes.
struct ModelEntry {
  std::string path;
  uint64_t size = 0;
};

struct ModelBrowser {
  std::vector<ModelEntry> entries;  // sorted by path
  bool dragging = false;            // a left-button orbit drag is running
  bool panning = false;             // a right-button pan drag is running
  Grip edit;                        // the display transform under edit
  float yaw = 0.0f;                 // orbit angle of the view camera, radians
  float distance = MODEL_VIEW_DISTANCE;
  glm::vec2 pan{0.0f};  // offset of the camera's target: x sideways, y up
  bool spin = true;     // the view keeps orbiting by itself
};

}  // namespace client
