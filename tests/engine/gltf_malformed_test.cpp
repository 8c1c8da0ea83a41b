/*
 * Runs a table of damaged glTF files through the loader and checks that each fails as a whole. A
 * row writes its files into a fresh folder and returns the path to load; the test then asks for
 * both the document and its first scene. Both must end as Failed, with no document or mesh in the
 * stores and a single warning that names the file and contains the row's reason. Many rows start
 * from the valid skinned column and change one thing, so the failure can be traced to that change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/scene/gltf.hpp"
#include "engine/scene/scene.hpp"
#include "gltf_fixture.hpp"

namespace {

using namespace engine;
using nlohmann::json;

// The name only labels a failure in the test output. The function runs inside the test loop, not
// when the table is built, so each row's files exist only while its own folder does.
struct BrokenFile {
  const char* name;
  // Writes "bad.glb" or "bad.gltf" (and whatever else it needs) into the folder; returns the file to load.
  std::function<std::string(const fixture::TempAssetDir&)> write;
  const char* reason;  // a piece of the warning
};

// Takes the builder by value, so a caller can move a changed one in. The returned name is relative
// to the folder, in the form AssetServer::load is given.
std::string write_glb(const fixture::TempAssetDir& dir, fixture::GltfBuilder b) {
  dir.write("bad.glb", b.glb());
  return "bad.glb";
}

// The change is made to the builder's JSON before the bytes are produced, so the container around
// it stays well formed. It starts from the column with clips, which lets a row reach into
// animations too.
std::string write_changed(const fixture::TempAssetDir& dir,
                          const std::function<void(fixture::GltfBuilder&)>& change) {
  auto b = fixture::skinned_column(true);
  change(b);
  return write_glb(dir, std::move(b));
}

const BrokenFile broken_files[] = {
    {"bad json",
     [](const auto& dir) {
       // The text stops where a value should follow, so the parser meets the end of input inside
       // two open objects.
       dir.write("bad.gltf", std::string("{ \"asset\": { \"version\": "));
       return std::string("bad.gltf");
     },
     ""},
    {"empty file",
     [](const auto& dir) {
       dir.write("bad.gltf", std::string());
       return std::string("bad.gltf");
     },
     ""},
    {"truncated glb",
     [](const auto& dir) {
       auto bytes = fixture::skinned_column(true).glb();
       // Half the bytes keep the header, whose stated total length is now larger than the file.
       bytes.resize(bytes.size() / 2);
       dir.write("bad.glb", bytes);
       return std::string("bad.glb");
     },
     ""},
    {"wrong type",
     [](const auto& dir) {
       // Still valid JSON: the fault appears only when the count is read as a number.
       return write_changed(dir, [](auto& b) { b.doc["accessors"][0]["count"] = "six"; });
     },
     ""},
    {"accessor out of range",
     [](const auto& dir) {
       return write_changed(
           dir, [](auto& b) { b.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 99; });
     },
     "accessor"},
    {"accessor past its view",
     [](const auto& dir) {
       // The view keeps its length while the accessor claims 600 elements, so the last of them
       // would lie outside it.
       return write_changed(dir, [](auto& b) { b.doc["accessors"][0]["count"] = 600; });
     },
     "past"},
    {"view past its buffer",
     [](const auto& dir) {
       return write_changed(dir, [](auto& b) { b.doc["bufferViews"][0]["byteLength"] = 1 << 20; });
     },
     ""},
    {"view length that wraps around",
     [](const auto& dir) {
       // This is 2^64 - 16. Added to an offset of 20 in 64 bits it wraps to 4, so a plain test of
       // offset plus length against the buffer size would let it through.
       return write_changed(dir,
                            [](auto& b) { b.doc["bufferViews"][0]["byteLength"] = 18446744073709551600ull; });
     },
     ""},
    {"huge stride",
     [](const auto& dir) {
       // Four strides of 2^62 make 2^64, which wraps to 0 in 64 bits, so a byte position worked
       // out by multiplying could look small.
       return write_changed(dir, [](auto& b) { b.doc["bufferViews"][0]["byteStride"] = 1ull << 62; });
     },
     ""},
    {"huge count",
     [](const auto& dir) {
       // At 12 bytes an element, 2^62 elements need 3 * 2^64 bytes, which wraps to 0 and would
       // seem to fit in any view.
       return write_changed(dir, [](auto& b) { b.doc["accessors"][0]["count"] = 1ull << 62; });
     },
     ""},
    {"index out of range",
     [](const auto& dir) {
       fixture::GltfBuilder b = fixture::skinned_column(false);
       // The mesh has six vertices, so indices run from 0 to 5 and 7 points past the last.
       const int bad = b.indices16({0, 1, 7});
       b.doc["meshes"][0]["primitives"][0]["indices"] = bad;
       return write_glb(dir, std::move(b));
     },
     "index"},
    {"joint past its skin",
     [](const auto& dir) {
       fixture::GltfBuilder b = fixture::skinned_column(false);
       // Four joints for each of six vertices. The 5 is the first joint of vertex 1, while the
       // skin has only joints 0 and 1; the number counts within the skin's joint list, not within
       // the nodes.
       const int bad = b.joints8({0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
       b.doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = bad;
       return write_glb(dir, std::move(b));
     },
     "joint"},
    {"recursive nodes",
     [](const auto& dir) { return write_changed(dir, [](auto& b) { b.doc["nodes"][2]["children"] = {0}; }); },
     "node"},
    {"node is its own child",
     [](const auto& dir) { return write_changed(dir, [](auto& b) { b.doc["nodes"][2]["children"] = {2}; }); },
     "node"},
    {"child out of range",
     [](const auto& dir) {
       return write_changed(dir, [](auto& b) { b.doc["nodes"][2]["children"] = {40}; });
     },
     "node"},
    {"mesh out of range",
     [](const auto& dir) { return write_changed(dir, [](auto& b) { b.doc["nodes"][3]["mesh"] = 9; }); },
     "mesh"},
    {"missing external buffer",
     [](const auto& dir) {
       auto b = fixture::skinned_column(true);
       // No nowhere.bin is written. The warning still has to name the .gltf that was asked for.
       dir.write("bad.gltf", b.gltf_external("nowhere.bin"));
       return std::string("bad.gltf");
     },
     ""},
    {"buffer outside the asset folder",
     [](const auto& dir) {
       auto b = fixture::skinned_column(true);
       // The buffer is there, but reaching it takes a ".." step, which is never followed.
       dir.write("escaped.bin", b.bin());
       dir.write("models/bad.gltf", b.gltf_external("../escaped.bin"));
       return std::string("models/bad.gltf");
     },
     ""},
    {"non-finite position",
     [](const auto& dir) {
       fixture::GltfBuilder b = fixture::skinned_column(false);
       const float nan = std::numeric_limits<float>::quiet_NaN();
       // Eighteen floats are six VEC3 positions, as in the valid mesh, so the count fits and only
       // the NaN is wrong. Binary buffers can carry a NaN, which JSON has no way to write.
       const int bad = b.floats({nan, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "VEC3", 3);
       b.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = bad;
       return write_glb(dir, std::move(b));
     },
     "non-finite"},
    {"non-finite node scale",
     [](const auto& dir) {
       auto b = fixture::skinned_column(true);
       std::string text = b.gltf_embedded();
       // Done on the text because the JSON library writes an infinite number as null. 1e999 is
       // beyond the largest double, about 1.8e308. The 15 characters replaced are exactly the name
       // entry as it stands without spaces; if it were not found, replace would throw.
       text.replace(text.find("\"name\":\"bone_b\""), 15, "\"name\":\"bone_b\",\"scale\":[1e999,1,1]");
       dir.write("bad.gltf", text);
       return std::string("bad.gltf");
     },
     ""},
    {"required extension",
     [](const auto& dir) {
       // Required is stricter than used: a file that only lists an unknown extension as used can
       // load, but this one has to be refused.
       return write_changed(dir,
                            [](auto& b) { b.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"}; });
     },
     "KHR_draco_mesh_compression"},
    {"falling key times",
     [](const auto& dir) {
       fixture::GltfBuilder b = fixture::skinned_column(true);
       const int bad = b.floats({1, 0}, "SCALAR", 1);
       b.doc["animations"][0]["samplers"][0]["input"] = bad;
       return write_glb(dir, std::move(b));
     },
     "key times"},
    {"output count mismatch",
     [](const auto& dir) {
       return write_changed(dir, [](auto& b) {
         // Sampler 1 borrows the output of sampler 0, an accessor that is fine by itself but has
         // the wrong number of values for sampler 1's keys.
         b.doc["animations"][1]["samplers"][1]["output"] = b.doc["animations"][1]["samplers"][0]["output"];
       });
     },
     "output"},
    {"unknown interpolation",
     [](const auto& dir) {
       return write_changed(
           dir, [](auto& b) { b.doc["animations"][0]["samplers"][0]["interpolation"] = "SMOOTH"; });
     },
     "interpolation"},
    {"channel targets a missing node",
     [](const auto& dir) {
       return write_changed(dir,
                            [](auto& b) { b.doc["animations"][0]["channels"][0]["target"]["node"] = 12; });
     },
     "node"},
    {"rotation as vec3",
     [](const auto& dir) {
       return write_changed(dir, [](auto& b) {
         // The positions are readable data, but a rotation is a quaternion and needs four
         // components, not three.
         b.doc["animations"][0]["samplers"][0]["output"] =
             b.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"];
       });
     },
     ""},
    {"deeply nested json",
     [](const auto& dir) {
       // The 200000 open arrays sit in extras, which has no effect on the scene, and the brackets
       // do match. Code that walked or freed such a value by recursion would need a stack frame
       // for each level.
       dir.write("bad.gltf", "{\"asset\":{\"version\":\"2.0\"},\"extras\":" + std::string(200000, '[') +
                                 std::string(200000, ']') + "}");
       return std::string("bad.gltf");
     },
     ""},
    {"unknown alpha mode",
     [](const auto& dir) {
       return write_changed(dir, [](auto& b) { b.doc["materials"][0]["alphaMode"] = "GLOW"; });
     },
     "alpha"},
    {"version 1.0",
     [](const auto& dir) { return write_changed(dir, [](auto& b) { b.doc["asset"]["version"] = "1.0"; }); },
     "version \"1.0\""},
    {"no asset object",
     [](const auto& dir) { return write_changed(dir, [](auto& b) { b.doc.erase("asset"); }); },
     "asset.version"},
    {"primitives an object",
     [](const auto& dir) {
       // The lone primitive takes the place of its array. A loop over a JSON object visits its
       // member values, so without a type check the attributes would be taken for a primitive. The
       // assignment takes its argument by value, so the element is copied before its array goes
       // away.
       return write_changed(
           dir, [](auto& b) { b.doc["meshes"][0]["primitives"] = b.doc["meshes"][0]["primitives"][0]; });
     },
     "meshes[0].primitives is not an array"},
    {"texture index a string",
     [](const auto& dir) {
       return write_changed(dir, [](auto& b) {
         b.doc["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", "0"}};
       });
     },
     "materials[0].pbrMetallicRoughness.baseColorTexture.index is not an integer"},
    {"default scene missing",
     [](const auto& dir) { return write_changed(dir, [](auto& b) { b.doc.erase("scenes"); }); },
     "default scene 0"},
    {"draco compressed",
     [](const auto& dir) {
       return write_changed(dir, [](auto& b) {
         b.doc["extensionsUsed"] = b.doc["extensionsRequired"] = {"KHR_draco_mesh_compression"};
         // Compressed files may leave out the views, so the accessors lose theirs here. The
         // warning must still name the extension and not a missing view.
         for (auto& accessor : b.doc["accessors"])
           accessor.erase("bufferView");
       });
     },
     "KHR_draco_mesh_compression"},
    {"file over the size limit",
     [](const auto& dir) {
       dir.write("bad.glb", fixture::skinned_column(true).glb());
       // The start of the file is a valid GLB, so only its size is at fault. resize_file extends
       // it with zeros, without the test having to build that much data.
       std::filesystem::resize_file(dir.path() / "bad.glb", fixture::beyond_any_size_limit);
       return std::string("bad.glb");
     },
     "too large"},
    {"external buffer over the size limit",
     [](const auto& dir) {
       dir.write("bad.gltf", fixture::skinned_column(true).gltf_external("huge.bin"));
       // resize_file needs an existing file, so an empty one is written first.
       dir.write("huge.bin", std::string());
       std::filesystem::resize_file(dir.path() / "huge.bin", fixture::beyond_any_size_limit);
       return std::string("bad.gltf");
     },
     "too large"},
};

TEST(GltfMalformed, EveryKindFailsWithOneWarningNamingTheFile) {
  for (const BrokenFile& c : broken_files) {
    SCOPED_TRACE(c.name);
    // Folder, log and App are new for each row, so no asset or warning carries over from the row
    // before.
    fixture::TempAssetDir dir;
    const std::string file = c.write(dir);
    fixture::WarningLog log;
    App app;
    fixture::add_assets(app, dir.path());
    auto& server = *app.world().resource_mut<AssetServer>();
    const auto doc = server.load<Gltf>(file);
    // A second request for the same broken file: it must fail as well, yet not add a second
    // warning.
    const auto scene = server.load<Scene>(file + "#Scene0");
    fixture::settle(app);
    EXPECT_EQ(server.load_state(doc), LoadState::Failed);
    EXPECT_EQ(server.load_state(scene), LoadState::Failed);
    EXPECT_EQ(app.world().resource<AssetStore<Gltf>>()->state(doc), LoadState::Failed);
    EXPECT_EQ(app.world().resource<AssetStore<Gltf>>()->size(), 0u);
    // Holds even for rows whose meshes are intact and only a clip or material is broken: nothing
    // of the file may be stored before all of it has been accepted.
    EXPECT_EQ(app.world().resource<AssetStore<Mesh>>()->size(), 0u);
    const auto lines = log.lines();
    // An ASSERT, since lines[0] is read next. It ends the whole test, so the rows after a wrong
    // count are not run.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
  }
}

}  // namespace
