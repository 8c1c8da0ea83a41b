#pragma once

#include <filesystem>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/assets/loader.hpp"
#include "engine/assets/store.hpp"

namespace engine {

// Drains a store's changes into `Messages<AssetEvent<T>>` (first schedule, after the hand-back).
template <class T>
void send_asset_events(Resource<AssetStore<T>> store, Emit<AssetEvent<T>> events) {
  for (const auto& event : store->take_events())
    events.emit(event);
}

// Makes `AssetStore<T>` and its events exist; each plugin registers the asset types it owns.
// The set of the asset server's hand-back (`apply_loaded_assets`), in the first schedule.
struct AssetHandBack {};

template <class T>
void register_asset_type(App& app) {
  if (app.world().has_resource<AssetStore<T>>() && app.world().has_resource<Messages<AssetEvent<T>>>())
    return;
  app.init_resource<AssetStore<T>>();
  app.add_message<AssetEvent<T>>();
  // A store may be filled by hand, without an asset server: then there is no hand-back to follow.
  app.declare_set<AssetHandBack>();
  app.add_systems(First, system<&send_asset_events<T>>().template after<AssetHandBack>());
}

// Every loader registered so far (a resource), handed to the asset server whenever it is made.
struct AssetLoaders {
  std::vector<AssetLoader> loaders;
};

// Lets the app's asset server read files with `loader`, whether the `AssetPlugin` was added before or comes
// after; a second loader of the same name is ignored.
void register_asset_loader(App& app, AssetLoader loader);

// The asset server rooted at `root` and the hand-back system; the asset types and their loaders come from
// the plugins that own them.
struct AssetPlugin final : Plugin {
  std::filesystem::path root = "assets";
  unsigned worker_count = 3;

  AssetPlugin() = default;
  explicit AssetPlugin(std::filesystem::path root_folder) : root(std::move(root_folder)) {}
  void build(App& app) override;
};

}  // namespace engine
