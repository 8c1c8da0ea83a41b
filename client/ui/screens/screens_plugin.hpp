#pragma once
// The menu screens and the game info screen.

#include "engine/app/app.hpp"

namespace client {

// Every screen with what all of them share: the text fields, the hover colours, the notice line and the
// screen taken down on leaving its state.
struct ScreensPlugin final : engine::Plugin {
  void build(engine::App& app) override;
};

}  // namespace client
