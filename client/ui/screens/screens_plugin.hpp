#pragma once
// The menu screens and the game info screen.

#include "engine/app/app.hpp"

namespace client {

struct ScreensPlugin final : engine::Plugin {
  void build(engine::App& app) override;
};

}  // namespace client
