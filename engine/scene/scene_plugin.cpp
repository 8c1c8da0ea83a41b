/*
 * Wires the glTF assets, the spawn message and the spawning system into the app.
 */
#include "engine/scene/scene_plugin.hpp"

#include "engine/scene/gltf_assets.hpp"
#include "engine/scene/scene.hpp"

namespace engine {

void ScenePlugin::build(App& app) {
  add_gltf_assets(app);
  app.add_message<SceneSpawned>();
  app.add_systems(PreUpdate, system<spawn_scene_instances>());
}

}  // namespace engine
