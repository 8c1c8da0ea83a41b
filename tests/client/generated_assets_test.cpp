// The generated asset folder as the game's own loader sees it: every model loads, the hero bodies carry the
// rig and the tintable materials, and the shared clip file holds the clips at the indices the game plays.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/gltf_assets.hpp"
#include "engine/scene/material.hpp"

namespace {

// The build has to define TOVRANE_ASSET_DIR as a string. The asset server gets the same folder as
// its root, so a path made relative to ASSETS can be loaded as it is.
const std::filesystem::path ASSETS = TOVRANE_ASSET_DIR;

// Paths come back relative to ASSETS with forward slashes on every platform, which the tests on
// "models/body_" and "models/anims.glb" rely on. Directory iteration has no fixed order, so the
// list is sorted to keep runs and failure output alike.
std::vector<std::string> generated_models() {
  std::vector<std::string> models;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ASSETS / "models")) {
    if (entry.path().extension() == ".glb")
      models.push_back(entry.path().lexically_relative(ASSETS).generic_string());
  }
  std::sort(models.begin(), models.end());
  return models;
}

TEST(GeneratedAssets, EveryModelLoadsThroughTheGamesLoader) {
  engine::App app;
  app.use_manual_clock(std::chrono::milliseconds(10));
  app.add_plugin(engine::AssetPlugin(ASSETS));
  engine::add_gltf_assets(app);
  auto& server = *app.world().resource_mut<engine::AssetServer>();
  const std::vector<std::string> models = generated_models();
  // Without a floor on the count an empty or half filled folder would pass, since the loop below
  // would find little to check.
  ASSERT_GT(models.size(), 200u);
  std::vector<engine::Handle<engine::Gltf>> handles;
  for (const auto& model : models)
    handles.push_back(server.load<engine::Gltf>(model));
  // Each round waits for the workers first, so that finished loads are there for the update to
  // take in.
  for (int frame = 0; frame < 5; ++frame) {
    app.world().resource<engine::AssetServer>()->wait_for_workers();
    app.update();
  }

  const auto& documents = *app.world().resource<engine::AssetStore<engine::Gltf>>();
  const auto& materials = *app.world().resource<engine::AssetStore<engine::StandardMaterial>>();
  for (size_t i = 0; i < models.size(); ++i) {
    SCOPED_TRACE(models[i]);
    // Fatal, because the next line dereferences the stored document.
    ASSERT_EQ(server.load_state(handles[i]), engine::LoadState::Loaded);
    const engine::Gltf& doc = *documents.get(handles[i]);
    EXPECT_FALSE(doc.nodes.empty());
    EXPECT_EQ(doc.scenes.size(), 1u);

    const std::string name = std::filesystem::path(models[i]).stem().string();
    if (models[i].rfind("models/body_", 0) == 0) {
      const auto has_node = [&](const std::string& node) {
        return std::any_of(doc.nodes.begin(), doc.nodes.end(), [&](const auto& n) { return n.name == node; });
      };
      for (const char* joint : {"hips", "spine_pivot", "neck", "hand_l", "hand_r", "foot_l", "foot_r"}) {
        EXPECT_TRUE(has_node(joint)) << joint;
      }
      // The document holds only handles to its materials; the names have to be looked up in the
      // material store.
      EXPECT_TRUE(std::any_of(doc.materials.begin(), doc.materials.end(), [&](const auto& handle) {
        return materials.get(handle)->name.rfind("MI_Superhero", 0) == 0;
      }));
      EXPECT_EQ(doc.skins.size(), 1u);
    }
    if (models[i] == "models/anims.glb") {
      ASSERT_GE(doc.animations.size(), 10u);
      for (const char* clip : {"idle", "run", "walk", "attack"})
        EXPECT_TRUE(doc.named_animations.contains(clip));
    }
  }
}

}  // namespace
