#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/window/window.hpp"

namespace engine {

// The swap intervals a present mode asks for, best first (-1 is adaptive vsync).
std::vector<int> swap_intervals_for(PresentMode mode);

// Applies present modes through a platform call that may refuse (`set_interval` returns false), as it
// does under some X servers. A refusal is not an error: the frame loop goes on with whatever the
// platform does, and the first refusal of the run is logged once as a warning.
class PresentModeSwitch {
 public:
  // The interval in force, or none when the platform refused every candidate.
  std::optional<int> apply(PresentMode mode, const std::function<bool(int)>& set_interval);
  int warnings_logged() const { return warnings_logged_; }

 private:
  int warnings_logged_ = 0;
};

}  // namespace engine
