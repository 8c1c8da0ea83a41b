#include "engine/assets/asset_plugin.hpp"

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/assets/font.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/shader.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/skin.hpp"

namespace engine {

void AssetPlugin::build(App& app) {
  app.insert_resource(AssetServer(root, worker_count));
  app.add_systems(First, system<apply_loaded_assets>().in_set<AssetHandBack>());
  register_asset_type<Image>(app);
  register_asset_type<Mesh>(app);
  register_asset_type<StandardMaterial>(app);
  register_asset_type<Gltf>(app);
  register_asset_type<Scene>(app);
  register_asset_type<Skin>(app);
  register_asset_type<AnimationClip>(app);
  register_asset_type<AnimationGraph>(app);
  register_asset_type<Shader>(app);
  register_asset_type<Font>(app);
  app.world().resource_mut<AssetStore<Image>>()->insert(default_image, solid_image(255, 255, 255, 255));
}

}  // namespace engine
