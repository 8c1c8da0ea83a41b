#pragma once

#include "client/world/entities.hpp"

namespace client {

// An actor moving at its running and at its walking speed.
inline const Moving RUNNING{0.0f, true, true};
inline const Moving WALKING{0.0f, true, false};

}  // namespace client
