#pragma once
// The in-game HUD.

#include "engine/app/app.hpp"

namespace client {

struct HudPlugin final : engine::Plugin {
  void build(engine::App& app) override;
};

}  // namespace client
