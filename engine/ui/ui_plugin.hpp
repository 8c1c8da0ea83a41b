#pragma once

#include <filesystem>
#include <optional>

#include "engine/app/app.hpp"

namespace engine {

// The retained UI: `UiScale`, the UI font, pointer states (pre-update), layout and the draw list
// (post-update); the GL window brings the pass that draws it after the 3-D cameras (`add_gl_rendering`).
struct UiPlugin final : Plugin {
  // Where to look for `fonts/DejaVuSans.ttf`; by default the root of the asset server, when one was
  // inserted before this plugin.
  std::optional<std::filesystem::path> asset_root{};

  void build(App& app) override;
};

}  // namespace engine
