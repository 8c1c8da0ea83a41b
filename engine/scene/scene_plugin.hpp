#pragma once

#include "engine/app/app.hpp"

namespace engine {

// Spawns `SceneInstance`s in pre-update, once their scene has loaded, and sends `SceneSpawned`.
struct ScenePlugin final : Plugin {
  void build(App& app) override;
};

}  // namespace engine
