/*
 * Loads glTF sample files installed on the system and compares the size of each document's lists
 * with a table of known counts. All files are requested first and settled together, then checked
 * one by one. Only counts are compared, so the contents of meshes and clips are left to the other
 * tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/gltf.hpp"
#include "gltf_fixture.hpp"

namespace {

using namespace engine;

// Public sample files from Debian's assimp-testmodels, installed by scripts/setup. The counts were read from
// the files by hand.
constexpr const char* SAMPLES = "/usr/share/assimp/models/glTF2";

// The path is relative to SAMPLES. Primitives are the total over all meshes of the file: the
// engine sample has 29 meshes but 34 primitives.
struct Sample {
  const char* path;
  size_t nodes;
  size_t meshes;
  size_t primitives;
  size_t materials;
  size_t animations;
  size_t skins;
};

TEST(GltfSamples, PublicSampleFilesLoadWithTheirCounts) {
  const Sample samples[] = {
      {"simple_skin/simple_skin.gltf", 3, 1, 1, 0, 1, 1},
      {"BoxTextured-glTF-Binary/BoxTextured.glb", 2, 1, 1, 1, 0, 0},
      {"2CylinderEngine-glTF-Binary/2CylinderEngine.glb", 82, 29, 34, 34, 0, 0},
      // Its one clip animates morph weights only, which are skipped; the cube itself loads.
      {"glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf", 1, 1, 1, 1, 1, 0},
  };
  App app;
  fixture::add_assets(app, SAMPLES);
  auto& server = *app.world().resource_mut<AssetServer>();
  // Filled in the order of samples, so index i means the same file in both lists below.
  std::vector<Handle<Gltf>> handles;
  for (const Sample& sample : samples)
    handles.push_back(server.load<Gltf>(sample.path));
  fixture::settle(app, 5);

  const auto& documents = *app.world().resource<AssetStore<Gltf>>();
  for (size_t i = 0; i < std::size(samples); ++i) {
    const Sample& sample = samples[i];
    SCOPED_TRACE(sample.path);
    ASSERT_EQ(server.load_state(handles[i]), LoadState::Loaded);
    const Gltf* doc = documents.get(handles[i]);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->nodes.size(), sample.nodes);
    EXPECT_EQ(doc->meshes.size(), sample.meshes);
    size_t primitives = 0;
    for (const auto& mesh : doc->meshes)
      primitives += mesh.primitives.size();
    EXPECT_EQ(primitives, sample.primitives);
    EXPECT_EQ(doc->materials.size(), sample.materials);
    EXPECT_EQ(doc->animations.size(), sample.animations);
    EXPECT_EQ(doc->skins.size(), sample.skins);
    EXPECT_EQ(doc->scenes.size(), 1u);
  }
}

}  // namespace
