#pragma once

#include "engine/app/app.hpp"

namespace engine {

// The store that diagnostics are recorded into.
class DiagnosticsPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

// "fps" and "frame_time", measured once per frame in the last schedule.
class FrameTimeDiagnosticsPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace engine
