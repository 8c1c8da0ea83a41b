#pragma once

#include <filesystem>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"

namespace engine {

// The retained UI: `UiScale`, the UI font, pointer states (pre-update), layout and the draw list
// (post-update); the GL window brings the pass that draws it after the 3-D cameras (`add_gl_rendering`).
struct UiPlugin final : Plugin {
  UiPlugin() = default;
  explicit UiPlugin(std::vector<std::filesystem::path> fonts) : font_candidates(std::move(fonts)) {}

  // Font files for every UI text, the first that opens wins; the program knows where its fonts are.
  // Without one that opens, texts take no room and draw nothing.
  std::vector<std::filesystem::path> font_candidates{};

  void build(App& app) override;
};

}  // namespace engine
