/*
 * Writes small glTF files made by the fixture builder into a temporary folder, loads them through
 * an App's AssetServer and compares what lands in the asset stores with the values the builder put
 * in. The order is fixed: write the files, add the asset support for that folder, ask for handles,
 * settle, then read the stores. A handle is given out at once, but its asset is looked up only
 * after a settle. The folder is declared before the App, so it is destroyed after it.
 */
#include <gtest/gtest.h>

#include <variant>

#include "engine/scene/gltf.hpp"
#include "engine/scene/scene.hpp"
#include "gltf_fixture.hpp"

namespace {

using namespace engine;

// Every way a file can carry its buffer gives the same document.
TEST(GltfLoad, EmbeddedExternalAndBinaryFormsReadTheSameDocument) {
  fixture::TempAssetDir dir;
  auto embedded = fixture::skinned_column(true);
  dir.write("models/embedded.gltf", embedded.gltf_embedded());
  auto external = fixture::skinned_column(true);
  // The buffer's name is relative to the folder of the .gltf, not to the asset root:
  // "external.bin" here means models/external.bin.
  dir.write("models/external.gltf", external.gltf_external("external.bin"));
  dir.write("models/external.bin", external.bin());
  auto binary = fixture::skinned_column(true);
  dir.write("models/binary.glb", binary.glb());

  App app;
  fixture::add_assets(app, dir.path());
  auto& server = *app.world().resource_mut<AssetServer>();
  // All three loads are asked for before the one settle, so they are pending together and a mix-up
  // between them would show in the loop below.
  const std::vector<Handle<Gltf>> handles = {server.load<Gltf>("models/embedded.gltf"),
                                             server.load<Gltf>("models/external.gltf"),
                                             server.load<Gltf>("models/binary.glb")};
  fixture::settle(app);

  const auto& documents = *app.world().resource<AssetStore<Gltf>>();
  for (const auto handle : handles) {
    SCOPED_TRACE(handle.id);
    // ASSERT leaves the test at once, which protects the dereferences that follow; EXPECT notes
    // the failure and goes on.
    ASSERT_EQ(server.load_state(handle), LoadState::Loaded);
    const Gltf* doc = documents.get(handle);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->nodes.size(), 4u);
    EXPECT_EQ(doc->nodes[0].name, "root");
    // Children are indices into nodes: root (0) holds bone_a (1) and body (3), while bone_b (2)
    // hangs below bone_a and so is not listed here.
    EXPECT_EQ(doc->nodes[0].children, (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(doc->nodes[2].transform.translation, glm::vec3(0, 1, 0));
    EXPECT_EQ(doc->nodes[3].mesh, 0u);
    ASSERT_EQ(doc->meshes.size(), 1u);
    ASSERT_EQ(doc->meshes[0].primitives.size(), 1u);
    EXPECT_EQ(doc->meshes[0].primitives[0].material, 0u);
    EXPECT_EQ(doc->animations.size(), 2u);
    EXPECT_TRUE(doc->named_animations.contains("bend"));
    EXPECT_TRUE(doc->named_animations.contains("slide"));

    // The document holds handles only; the mesh itself is fetched from the store of its own type.
    const Mesh* mesh = app.world().resource<AssetStore<Mesh>>()->get(doc->meshes[0].primitives[0].mesh);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->positions.size(), 6u);
    EXPECT_EQ(mesh->normals.size(), 6u);
    // Vertex 2 lies on the edge shared by the column's two quads, so it is bound half to joint 0
    // and half to joint 1. The two spare slots have weight 0.
    EXPECT_EQ(mesh->joints[2], (JointIndices{0, 1, 0, 0}));
    EXPECT_EQ(mesh->weights[2], glm::vec4(0.5f, 0.5f, 0, 0));
    // Two quads of two triangles with three indices each: 2 * 2 * 3 = 12.
    EXPECT_EQ(mesh->index_count(), 12u);

    const StandardMaterial* material =
        app.world().resource<AssetStore<StandardMaterial>>()->get(doc->materials[0]);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->name, "column_paint");
    EXPECT_FLOAT_EQ(material->base_color.g, 0.2f);
    EXPECT_FLOAT_EQ(material->perceptual_roughness, 1.0f);
  }
}

// The files differ only in the fixture's second argument, which picks 16 or 32 bit indices. The
// largest index is 5, so the wide list would also fit in 16 bits: the width has to follow the
// file, not the values.
TEST(GltfLoad, IndexListsKeepTheirWidth) {
  fixture::TempAssetDir dir;
  auto narrow = fixture::skinned_column(false, false);
  dir.write("narrow.glb", narrow.glb());
  auto wide = fixture::skinned_column(false, true);
  dir.write("wide.glb", wide.glb());
  App app;
  fixture::add_assets(app, dir.path());
  auto& server = *app.world().resource_mut<AssetServer>();
  const auto narrow_mesh = server.load<Mesh>("narrow.glb#Mesh0/Primitive0");
  const auto wide_mesh = server.load<Mesh>("wide.glb#Mesh0/Primitive0");
  fixture::settle(app);

  const auto& meshes = *app.world().resource<AssetStore<Mesh>>();
  ASSERT_NE(meshes.get(narrow_mesh), nullptr);
  ASSERT_NE(meshes.get(wide_mesh), nullptr);
  // The indices are a variant, and get_if gives null when it holds the other width, so the null
  // checks below are the actual width test.
  const auto* sixteen = std::get_if<std::vector<uint16_t>>(&meshes.get(narrow_mesh)->indices);
  const auto* thirty_two = std::get_if<std::vector<uint32_t>>(&meshes.get(wide_mesh)->indices);
  ASSERT_NE(sixteen, nullptr);
  ASSERT_NE(thirty_two, nullptr);
  EXPECT_EQ(*sixteen, (std::vector<uint16_t>{0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}));
  EXPECT_EQ(*thirty_two, (std::vector<uint32_t>{0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}));
}

// Labels name the same assets as the document, whether asked for before or after the file arrived.
TEST(GltfLoad, LabelsGiveTheDocumentsSubAssetsBeforeAndAfterLoading) {
  fixture::TempAssetDir dir;
  auto column = fixture::skinned_column(true);
  dir.write("column.glb", column.glb());
  App app;
  fixture::add_assets(app, dir.path());
  auto& server = *app.world().resource_mut<AssetServer>();
  // Asked for before the file has been read: these handles must already be the ones the document
  // lists later.
  const auto early_scene = server.load<Scene>("column.glb#Scene0");
  const auto early_clip = server.load<AnimationClip>("column.glb#Animation1");
  fixture::settle(app);
  const auto document = server.load<Gltf>("column.glb");
  const auto late_material = server.load<StandardMaterial>("column.glb#Material0");
  const auto late_skin = server.load<Skin>("column.glb#Skin0");
  // Scene7 is not in the file; Scene0 is, but here it is asked for as a Mesh. Both calls still
  // return a handle, and the failure shows only in its state after the settle.
  const auto missing = server.load<Scene>("column.glb#Scene7");
  const auto wrong_type = server.load<Mesh>("column.glb#Scene0");
  fixture::settle(app);

  const Gltf* doc = app.world().resource<AssetStore<Gltf>>()->get(document);
  ASSERT_NE(doc, nullptr);
  // Handles are compared, not contents, so a label that produced its own copy of the asset would
  // fail here.
  EXPECT_EQ(doc->scenes[0], early_scene);
  EXPECT_EQ(doc->animations[1], early_clip);
  EXPECT_EQ(doc->materials[0], late_material);
  EXPECT_EQ(doc->skins[0], late_skin);
  EXPECT_EQ(app.world().resource<AssetStore<AnimationClip>>()->get(early_clip)->name, "slide");
  const Skin* skin = app.world().resource<AssetStore<Skin>>()->get(late_skin);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->joint_names, (std::vector<std::string>{"bone_a", "bone_b"}));
  // glm matrices are indexed by column, so [1][3] is the translation of the second joint's matrix.
  // It goes one unit down, which undoes bone_b's place one unit up.
  EXPECT_EQ(skin->inverse_bind_matrices[1][3], glm::vec4(0, -1, 0, 1));
  EXPECT_EQ(server.load_state(missing), LoadState::Failed);
  EXPECT_EQ(app.world().resource<AssetStore<Scene>>()->state(missing), LoadState::Failed);
  EXPECT_EQ(app.world().resource<AssetStore<Mesh>>()->state(wrong_type), LoadState::Failed);
  // The failed Mesh request used the same path and label as this scene, and must not have changed
  // its state.
  EXPECT_EQ(server.load_state(early_scene), LoadState::Loaded);
}

TEST(GltfLoad, ClipsKeepNamesDurationsTargetsAndInterpolation) {
  fixture::TempAssetDir dir;
  auto column = fixture::skinned_column(true);
  dir.write("column.gltf", column.gltf_embedded());
  App app;
  fixture::add_assets(app, dir.path());
  auto& server = *app.world().resource_mut<AssetServer>();
  const auto bend = server.load<AnimationClip>("column.gltf#Animation0");
  const auto slide = server.load<AnimationClip>("column.gltf#Animation1");
  fixture::settle(app);
  const auto& clips = *app.world().resource<AssetStore<AnimationClip>>();
  ASSERT_NE(clips.get(bend), nullptr);
  ASSERT_NE(clips.get(slide), nullptr);
  EXPECT_EQ(clips.get(bend)->name, "bend");
  EXPECT_FLOAT_EQ(clips.get(bend)->duration, 1.0f);
  EXPECT_FLOAT_EQ(clips.get(slide)->duration, 2.0f);

  // Target ids are the name path below the rig's top node.
  const std::string bone_a[] = {"bone_a"};
  const std::string bone_b[] = {"bone_a", "bone_b"};
  ASSERT_EQ(clips.get(bend)->targets.size(), 1u);
  EXPECT_EQ(clips.get(bend)->targets[0].id, target_id_from_path(bone_a));
  EXPECT_EQ(clips.get(bend)->targets[0].path, "bone_a");
  // The clip moves two nodes: bone_b in steps, and the top node itself, whose path is empty, along
  // a cubic spline.
  ASSERT_EQ(clips.get(slide)->targets.size(), 2u);
  EXPECT_EQ(clips.get(slide)->targets[0].id, target_id_from_path(bone_b));
  EXPECT_EQ(clips.get(slide)->targets[0].curves[0].interpolation, Interpolation::Step);
  EXPECT_EQ(clips.get(slide)->targets[1].id, target_id_from_path({}));
  EXPECT_EQ(clips.get(slide)->targets[1].curves[0].interpolation, Interpolation::CubicSpline);
  // A cubic spline key stores an in-tangent, a value and an out-tangent, so 2 keys give 2 * 3 = 6
  // values.
  EXPECT_EQ(clips.get(slide)->targets[1].curves[0].values.size(), 6u);
}

TEST(GltfLoad, EmbeddedTexturesCarryTheFilesSampler) {
  fixture::TempAssetDir dir;
  auto column = fixture::skinned_column(false);
  // A 1 x 1 red PNG.
  const std::vector<uint8_t> red = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                    0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                    0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
                                    0x0c, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                                    0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d, 0xb0, 0x00, 0x00, 0x00,
                                    0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // Zero bytes fill the buffer up to a multiple of four: 70 bytes would become 72, and 72 would
  // stay as they are.
  while (column.bin().size() % 4 != 0)
    column.bin().push_back(0);
  // Read before the insert, because afterwards the size is the end of the image and not its start.
  const std::size_t offset = column.bin().size();
  column.bin().insert(column.bin().end(), red.begin(), red.end());
  const int view =
      column.add("bufferViews", {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", red.size()}});
  column.add("images", {{"bufferView", view}, {"mimeType", "image/png"}});
  // The two wrap modes differ on purpose: if S and T were swapped on the way to address_u and
  // address_v, the checks below would fail.
  column.add("samplers", {{"magFilter", 9728}, {"minFilter", 9728}, {"wrapS", 33071}, {"wrapT", 33648}});
  column.add("textures", {{"source", 0}, {"sampler", 0}});
  // The material names texture 0, which joins image 0 to sampler 0; the image in turn names the
  // view of the PNG bytes.
  column.doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
  dir.write("textured.glb", column.glb());

  App app;
  fixture::add_assets(app, dir.path());
  const auto doc_handle = app.world().resource_mut<AssetServer>()->load<Gltf>("textured.glb");
  fixture::settle(app);
  const Gltf* doc = app.world().resource<AssetStore<Gltf>>()->get(doc_handle);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->textures.size(), 1u);
  const StandardMaterial* material =
      app.world().resource<AssetStore<StandardMaterial>>()->get(doc->materials[0]);
  EXPECT_EQ(material->base_color_texture, doc->textures[0]);
  const Image* image = app.world().resource<AssetStore<Image>>()->get(doc->textures[0]);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->pixels, (std::vector<uint8_t>{255, 0, 0, 255}));
  ASSERT_TRUE(image->sampler);
  EXPECT_EQ(image->sampler->address_u, AddressMode::ClampToEdge);
  EXPECT_EQ(image->sampler->address_v, AddressMode::MirrorRepeat);
  EXPECT_EQ(image->sampler->mag_filter, FilterMode::Nearest);
  EXPECT_EQ(image->sampler->min_filter, FilterMode::Nearest);
}

TEST(GltfLoad, UnusedFeaturesAreSkippedWithOneWarningAndTheRestLoads) {
  fixture::TempAssetDir dir;
  auto column = fixture::skinned_column(true);
  column.doc["cameras"] =
      nlohmann::json::array({{{"type", "perspective"}, {"perspective", {{"yfov", 1.0}, {"znear", 0.1}}}}});
  column.doc["nodes"][3]["camera"] = 0;
  // These names are only listed as used, not as required, so a reader may load the file without
  // knowing them.
  column.doc["extensionsUsed"] = {"KHR_lights_punctual", "KHR_materials_unlit"};
  column.doc["materials"][0]["extensions"] = {{"KHR_materials_unlit", nlohmann::json::object()}};
  // One key at time 0 with the single value 0.5. The curve is well formed, so it is skipped for
  // what it drives, not for being broken.
  const int weights_time = column.floats({0}, "SCALAR", 1);
  const int weights_value = column.floats({0.5f}, "SCALAR", 1);
  column.doc["animations"][0]["samplers"].push_back({{"input", weights_time}, {"output", weights_value}});
  column.doc["animations"][0]["channels"].push_back(
      {{"sampler", 1}, {"target", {{"node", 3}, {"path", "weights"}}}});
  dir.write("rich.glb", column.glb());

  // Set up before the load, so that warnings given while the file is read are counted.
  fixture::WarningLog log;
  App app;
  fixture::add_assets(app, dir.path());
  const auto doc = app.world().resource_mut<AssetServer>()->load<Gltf>("rich.glb");
  fixture::settle(app);
  EXPECT_EQ(app.world().resource<AssetServer>()->load_state(doc), LoadState::Loaded);
  // One warning has to cover the whole file, however many features were skipped. The message tests
  // for an empty log first, since lines()[0] needs an entry.
  EXPECT_EQ(log.lines().size(), 1u) << (log.lines().empty() ? "" : log.lines()[0]);
  EXPECT_EQ(log.count_containing("rich.glb"), 1u);
  const Gltf* gltf = app.world().resource<AssetStore<Gltf>>()->get(doc);
  ASSERT_NE(gltf, nullptr);
  EXPECT_TRUE(app.world().resource<AssetStore<StandardMaterial>>()->get(gltf->materials[0])->unlit);
  // Only the bone's target is left: the skipped weights channel must not leave an empty target for
  // node 3.
  EXPECT_EQ(app.world().resource<AssetStore<AnimationClip>>()->get(gltf->animations[0])->targets.size(), 1u);
}

}  // namespace
