#pragma once

#include <filesystem>

#include "engine/app/app.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/assets/store.hpp"

namespace engine {

// Drains a store's changes into `Messages<AssetEvent<T>>` (first schedule, after the hand-back).
template <class T>
void send_asset_events(World& world) {
  auto* store = world.resource_mut<AssetStore<T>>();
  auto* messages = world.resource_mut<Messages<AssetEvent<T>>>();
  if (!store || !messages) return;
  for (const auto& event : store->take_events()) messages->emit(event);
}

// Makes `AssetStore<T>` and its events exist; the built-in asset types are registered by `AssetPlugin`.
template <class T>
void register_asset_type(App& app) {
  if (app.world().has_resource<AssetStore<T>>() && app.world().has_resource<Messages<AssetEvent<T>>>()) return;
  app.init_resource<AssetStore<T>>();
  app.add_message<AssetEvent<T>>();
  app.add_systems(First, system<&send_asset_events<T>>().template after<&apply_loaded_assets>());
}

// The asset server rooted at `root`, the stores of the built-in types (images with the reserved default
// image, meshes, standard materials, glTF documents, scenes, skins, clips, graphs, shaders, fonts) and
// the hand-back system.
struct AssetPlugin final : Plugin {
  std::filesystem::path root = "assets";
  unsigned worker_count = 3;

  AssetPlugin() = default;
  explicit AssetPlugin(std::filesystem::path root_folder) : root(std::move(root_folder)) {}
  void build(App& app) override;
};

}  // namespace engine
