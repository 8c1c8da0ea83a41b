/*
 * Ties the asset server to an app: loaders collect in a resource, so ones registered early reach
 * the server when the plugin builds it.
 */
#include "engine/assets/asset_plugin.hpp"

#include <algorithm>

namespace engine {

void register_asset_loader(App& app, AssetLoader loader) {
  auto& known = app.world().init_resource<AssetLoaders>().loaders;
  if (std::any_of(known.begin(), known.end(),
                  [&](const AssetLoader& other) { return other.name == loader.name; })) {
    return;
  }
  // The server gets a copy, because the list takes the original next.
  if (auto* server = app.world().resource_mut<AssetServer>()) server->add_loader(loader);
  known.push_back(std::move(loader));
}

void AssetPlugin::build(App& app) {
  AssetServer server(root, worker_count);
  for (const auto& loader : app.world().init_resource<AssetLoaders>().loaders)
    server.add_loader(loader);
  app.insert_resource(std::move(server));
  app.add_systems(First, system<apply_loaded_assets>().in_set<AssetHandBack>());
}

}  // namespace engine
