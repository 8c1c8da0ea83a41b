#pragma once

#include <string_view>
#include <vector>

#include "engine/ecs/world.hpp"

namespace render_demo {

// Everything a scene spawns carries it, so that the next scene starts from an empty world.
struct DemoEntity {};

struct DemoScene {
  std::string_view name;
  // Spawns the scene's camera, lights and objects (needs the asset server and stores).
  void (*spawn)(engine::World& world);
};

// Every scene, one per renderer feature, in the order `all` shows them.
const std::vector<DemoScene>& demo_scenes();

}  // namespace render_demo
