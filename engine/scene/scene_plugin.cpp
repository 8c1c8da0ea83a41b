#include "engine/scene/scene_plugin.hpp"

#include "engine/scene/scene.hpp"

namespace engine {

void ScenePlugin::build(App& app) {
  app.add_message<SceneSpawned>();
  app.add_systems(PreUpdate, system<spawn_scene_instances>());
}

}  // namespace engine
