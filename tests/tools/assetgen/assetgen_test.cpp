// The generated asset folder holds every file the game loads, each one readable and shaped as its loader
// expects, and generating it twice gives the same bytes.

#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <stb_image.h>
#include <unistd.h>
#include <glm/glm.hpp>

#include "shared/items.hpp"
#include "tools/assetgen/assetgen.hpp"

namespace {

// The folder that manifest() and load() read from, fixed at build time. It must have been
// generated before these tests run; only the test that generates twice makes a folder of its own.
const std::filesystem::path kAssets = TOVRANE_ASSET_DIR;

// The order matters as much as the names: skin_joint_names results are compared with this as whole
// vectors, so a skin with the same joints in another order fails too.
const std::vector<std::string> kHeroJoints = {
    "hips",   "spine_pivot", "neck",        "shoulder_l", "arm_l",  "fore_l",
    "hand_l", "shoulder_r",  "arm_r",       "fore_r",     "hand_r", "leg_l_pivot",
    "shin_l", "foot_l",      "leg_r_pivot", "shin_r",     "foot_r"};

// A name containing "warrior" also decides that the body must have shield nodes, so the wording of
// a new entry here picks which checks it gets.
const std::vector<std::string> kBodies = {"player",        "body_warrior",   "body_rogue",
                                          "body_priest",   "body_f_warrior", "body_f_rogue",
                                          "body_f_priest", "rogue",          "priest"};

const std::vector<std::string> kMobs = {"skeleton", "goblin",      "orc",        "ghoul",
                                        "troll",    "golem",       "banshee",    "shadowstalker",
                                        "minotaur", "deathknight", "frostgiant", "lich"};

const std::vector<std::string> kHair = {
    "hair_long",          "hair_buns",     "hair_buzzed",  "hair_buzzed_f",
    "hair_simple_parted", "brows_regular", "brows_female", "beard"};

// A file that cannot be opened gives an empty set, not an error. A loop over that set would pass
// without checking anything, which is why the first test asserts that it holds lines.
std::set<std::string> manifest() {
  std::ifstream file(kAssets / "manifest.txt");
  std::set<std::string> lines;
  for (std::string line; std::getline(file, line);)
    lines.insert(line);
  return lines;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Builds 20 paths: for each of two genders, two outfits of four pieces, plus the accessory and
// head files that only the ranger has. The first is models/outfits/male_peasant_body.glb.
std::vector<std::string> outfit_paths() {
  std::vector<std::string> paths;
  for (const char* gender : {"male", "female"}) {
    for (const char* outfit : {"peasant", "ranger"}) {
      for (const char* piece : {"body", "arms", "legs", "feet"}) {
        paths.push_back(std::string("models/outfits/") + gender + "_" + outfit + "_" + piece + ".glb");
      }
    }
    paths.push_back(std::string("models/outfits/") + gender + "_ranger_acc.glb");
    paths.push_back(std::string("models/outfits/") + gender + "_ranger_head.glb");
  }
  return paths;
}

// Paths are relative to the asset folder and written with forward slashes, the form in which the
// manifest is searched. Repeats, such as two items sharing an image, do no harm because each path
// is simply looked up.
std::vector<std::string> expected_paths() {
  std::vector<std::string> paths = {"models/anims.glb",
                                    "models/campfire.glb",
                                    "models/house_small.glb",
                                    "models/chapel.glb",
                                    "models/tavern.glb",
                                    "models/tree.glb",
                                    "models/rock.glb",
                                    "models/ybot.glb",
                                    "textures/water.png",
                                    "textures/gui/BackPack.png",
                                    "textures/gui/Chest.png",
                                    "fonts/DejaVuSans.ttf",
                                    "textures/items/Fist01.png",
                                    "textures/items/SilverCoin.png",
                                    "textures/items/CopperCoin.png",
                                    "textures/items/GoldCoin.png",
                                    "textures/items/Campfire.png",
                                    "textures/items/Bread.png"};
  for (const auto& name : kBodies)
    paths.push_back("models/" + name + ".glb");
  for (const auto& name : kMobs)
    paths.push_back("models/" + name + ".glb");
  for (const auto& name : kHair)
    paths.push_back("models/hair/" + name + ".glb");
  for (const auto& path : outfit_paths())
    paths.push_back(path);
  for (const char* name : {"grass", "path", "desert", "beach", "wood", "deadgrass", "darkmoss", "crag", "ash",
                           "snow", "crypt"}) {
    paths.push_back(std::string("textures/") + name + ".png");
  }
  for (const char* face : {"px", "nx", "py", "ny", "pz", "nz"})
    paths.push_back(std::string("skybox/") + face + ".png");
  // The icon keeps the case of the item's image, while the model file takes the lower-cased item
  // name. An item without an equip slot needs an icon but no model.
  for (const shared::ItemDef& item : shared::ALL_ITEMS()) {
    paths.push_back("textures/items/" + item.image + ".png");
    if (item.equip_slot) paths.push_back("models/items/" + lower(item.name) + ".glb");
  }
  return paths;
}

// The model is only worth reading once ok has been checked; on failure, error holds the loader's
// message for the test output.
struct Loaded {
  tinygltf::Model model;
  bool ok = false;
  std::string error;
};

// Reads a binary glTF file from below kAssets. Loader warnings are collected but do not affect ok,
// so a file that loads with a warning still passes.
Loaded load(const std::string& relative) {
  Loaded loaded;
  tinygltf::TinyGLTF loader;
  std::string warning;
  loaded.ok =
      loader.LoadBinaryFromFile(&loaded.model, &loaded.error, &warning, (kAssets / relative).string());
  return loaded;
}

// Returns the first node of that name, or -1 when there is none, so callers test for presence with
// >= 0.
int find_node(const tinygltf::Model& model, const std::string& name) {
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    if (model.nodes[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Names the top nodes of the first scene, in scene order. A model without scenes makes at(0)
// throw, which gtest reports as a failure of the running test.
std::vector<std::string> root_names(const tinygltf::Model& model) {
  std::vector<std::string> names;
  for (const int node : model.scenes.at(0).nodes)
    names.push_back(model.nodes[node].name);
  return names;
}

// Looks at the first skin only and keeps its joint order. A model without a skin gives an empty
// list, so a comparison with kHeroJoints fails cleanly instead of indexing an empty array.
std::vector<std::string> skin_joint_names(const tinygltf::Model& model) {
  std::vector<std::string> names;
  if (model.skins.empty()) return names;
  for (const int joint : model.skins[0].joints)
    names.push_back(model.nodes[joint].name);
  return names;
}

// rfind with position 0 can only match at the very start, which makes it a starts-with test:
// "MI_Hair" matches a name such as "MI_Hair_2" but not "Old_MI_Hair".
bool has_material_prefix(const tinygltf::Model& model, const std::string& prefix) {
  return std::any_of(model.materials.begin(), model.materials.end(),
                     [&](const tinygltf::Material& m) { return m.name.rfind(prefix, 0) == 0; });
}

std::vector<std::string> clip_names(const tinygltf::Model& model) {
  std::vector<std::string> names;
  for (const auto& animation : model.animations)
    names.push_back(animation.name);
  return names;
}

// A sampler's input accessor holds its key times, so the declared maximum is the time of its last
// key. The clip lasts as long as its longest sampler; without samplers the result is 0.
float clip_seconds(const tinygltf::Model& model, const tinygltf::Animation& animation) {
  float end = 0.0f;
  for (const auto& sampler : animation.samplers)
    end = std::max(end, static_cast<float>(model.accessors[sampler.input].maxValues.at(0)));
  return end;
}

// Model-space bounds of a static file's positions (every mesh hangs under untransformed nodes).
std::pair<glm::dvec3, glm::dvec3> position_bounds(const tinygltf::Model& model) {
  // The limits start inside out so that the first real value replaces both. A model without
  // primitives keeps them that way, with low above high.
  glm::dvec3 low(1e9), high(-1e9);
  for (const auto& mesh : model.meshes) {
    for (const auto& primitive : mesh.primitives) {
      // Uses the minimum and maximum declared in the accessor and never reads the vertex buffer.
      // The at() calls throw if the attribute or the limits are absent.
      const auto& accessor = model.accessors[primitive.attributes.at("POSITION")];
      for (int c = 0; c < 3; ++c) {
        low[c] = std::min(low[c], accessor.minValues.at(c));
        high[c] = std::max(high[c], accessor.maxValues.at(c));
      }
    }
  }
  return {low, high};
}

// Checks one direction only: every expected path must be both listed and on disk, while extra
// manifest lines are allowed. EXPECT is used in the loop so that one run reports all the missing
// files.
TEST(Assetgen, ManifestHoldsEveryFileTheGameLoads) {
  const std::set<std::string> listed = manifest();
  ASSERT_FALSE(listed.empty()) << "no manifest in " << kAssets;
  for (const std::string& path : expected_paths()) {
    EXPECT_TRUE(listed.count(path)) << path;
    EXPECT_TRUE(std::filesystem::is_regular_file(kAssets / path)) << path;
  }
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                          [](const std::string& p) { return p.rfind("models/suggested/", 0) == 0; }));
}

// The checks on loading and on the scene count are ASSERTs because the lines after them index
// scenes[0].
TEST(Assetgen, EveryModelParsesWithOneSceneAndNamedMaterials) {
  for (const std::string& path : manifest()) {
    // The length test has to come first: for a path shorter than four characters the subtraction
    // would wrap round and substr would throw.
    if (path.size() < 4 || path.substr(path.size() - 4) != ".glb") continue;
    const Loaded loaded = load(path);
    ASSERT_TRUE(loaded.ok) << path << ": " << loaded.error;
    ASSERT_EQ(loaded.model.scenes.size(), 1u) << path;
    EXPECT_FALSE(loaded.model.scenes[0].nodes.empty()) << path;
    for (const auto& material : loaded.model.materials)
      EXPECT_FALSE(material.name.empty()) << path;
    for (const auto& mesh : loaded.model.meshes) {
      for (const auto& primitive : mesh.primitives) {
        // tinygltf marks an absent index as -1, so these two lines demand indexed geometry and an
        // assigned material.
        EXPECT_GE(primitive.indices, 0) << path;
        EXPECT_GE(primitive.material, 0) << path;
        EXPECT_TRUE(primitive.attributes.count("NORMAL")) << path;
      }
    }
  }
}

// Every body must have exactly the joints of kHeroJoints in that order, so that a joint index
// means the same bone in each of them.
TEST(Assetgen, HeroBodiesShareTheRigAndCarryTintableMaterials) {
  for (const std::string& body : kBodies) {
    const Loaded loaded = load("models/" + body + ".glb");
    ASSERT_TRUE(loaded.ok) << body;
    const auto& model = loaded.model;
    EXPECT_EQ(root_names(model).at(0), "Armature") << body;
    EXPECT_EQ(skin_joint_names(model), kHeroJoints) << body;
    EXPECT_TRUE(has_material_prefix(model, "MI_Superhero")) << body;
    EXPECT_TRUE(has_material_prefix(model, "MI_Hair")) << body;
    // Comparing presence with this flag checks both ways: a warrior must have all three shield
    // nodes, and any other body must have none of them.
    const bool warrior = body.find("warrior") != std::string::npos;
    for (const char* node : {"shield", "shield_rim", "shield_boss"})
      EXPECT_EQ(find_node(model, node) >= 0, warrior) << body << " " << node;
  }
}

// Clips are looked up by position here, so inserting one before index 9 breaks the test even if
// all names remain. Clips after index 9, and the names at 0 and 1, are free.
TEST(Assetgen, HeroClipsSitAtTheIndicesTheGameLoads) {
  const Loaded loaded = load("models/anims.glb");
  ASSERT_TRUE(loaded.ok);
  const auto& model = loaded.model;
  const std::vector<std::string> names = clip_names(model);
  // Index 9 is the highest one read below, so fewer than ten clips must stop the test here.
  ASSERT_GE(names.size(), 10u);
  const std::vector<std::pair<size_t, std::string>> expected = {
      {2, "idle"},    {3, "run"},    {4, "seated"}, {5, "attack_2h"},
      {6, "idle_2h"}, {7, "attack"}, {8, "gather"}, {9, "walk"}};
  for (const auto& [index, name] : expected)
    EXPECT_EQ(names[index], name);
  // Index 7 is "attack" in the table above; its last key must lie between about 0.44 and 0.46
  // seconds.
  EXPECT_NEAR(clip_seconds(model, model.animations[7]), 0.45f, 0.01f);
  EXPECT_EQ(root_names(model).at(0), "Armature");
  // Clips find their joints by the path of names from the top node, so each targeted node must be a rig joint
  // under the same parents as in the bodies.
  const Loaded body = load("models/body_warrior.glb");
  ASSERT_TRUE(body.ok);
  for (const auto& animation : model.animations) {
    ASSERT_FALSE(animation.channels.empty()) << animation.name;
    for (const auto& channel : animation.channels) {
      const std::string& name = model.nodes.at(channel.target_node).name;
      EXPECT_NE(std::find(kHeroJoints.begin(), kHeroJoints.end(), name), kHeroJoints.end()) << name;
      EXPECT_GE(find_node(body.model, name), 0) << name;
    }
  }
  // Different clips pose the rig differently.
  std::set<std::vector<double>> key_sets;
  for (const auto& animation : model.animations) {
    std::vector<double> all;
    for (const auto& a : animation.samplers) {
      const auto& acc = model.accessors[a.output];
      const auto& v = model.bufferViews[acc.bufferView];
      // Reads packed floats from the start of the buffer view. This relies on each output accessor
      // starting at the beginning of its view, with no stride.
      const auto* f = reinterpret_cast<const float*>(model.buffers[v.buffer].data.data() + v.byteOffset);
      // Rotations are quaternions of four floats, and the other outputs are taken as three: 5
      // rotation keys add 20 values, 5 translation keys add 15.
      all.insert(all.end(), f, f + acc.count * (acc.type == TINYGLTF_TYPE_VEC4 ? 4 : 3));
    }
    key_sets.insert(all);
  }
  EXPECT_EQ(key_sets.size(), model.animations.size());
}

// The clip list is compared whole, so the order attack, idle, walk is fixed and a fourth clip
// fails.
TEST(Assetgen, MobsHaveTheirOwnRigAndThreeClips) {
  std::set<double> heights;
  for (const std::string& mob : kMobs) {
    const Loaded loaded = load("models/" + mob + ".glb");
    ASSERT_TRUE(loaded.ok) << mob;
    EXPECT_EQ(clip_names(loaded.model), (std::vector<std::string>{"attack", "idle", "walk"})) << mob;
    EXPECT_FALSE(skin_joint_names(loaded.model).empty()) << mob;
    // Takes the top of the bounds as the height. The set compares exact values, so of the twelve
    // mobs at most two may repeat a height already seen.
    heights.insert(position_bounds(loaded.model).second.y);
  }
  EXPECT_GE(heights.size(), 10u) << "mobs should differ in size";
}

// Outfit pieces and hair must list the full hero skeleton in the same order as the bodies, even
// when a piece covers only a few joints.
TEST(Assetgen, SkinnedPartsCarryTheHeroJointNames) {
  std::vector<std::string> paths = outfit_paths();
  for (const auto& hair : kHair)
    paths.push_back("models/hair/" + hair + ".glb");
  for (const std::string& path : paths) {
    const Loaded loaded = load(path);
    ASSERT_TRUE(loaded.ok) << path;
    EXPECT_EQ(skin_joint_names(loaded.model), kHeroJoints) << path;
    EXPECT_FALSE(loaded.model.meshes.empty()) << path;
    // Only files in the hair folder, which include the brows and the beard, need a hair material;
    // outfit pieces skip this check.
    if (path.find("/hair/") != std::string::npos) {
      EXPECT_TRUE(has_material_prefix(loaded.model, "MI_Hair")) << path;
    }
  }
}

// The bones are checked for presence only, not for order or parents, while the clip list must be
// exactly one "walk".
TEST(Assetgen, TestRigUsesTheAliasedBoneNamesAndOneWalk) {
  const Loaded loaded = load("models/ybot.glb");
  ASSERT_TRUE(loaded.ok);
  for (const char* bone :
       {"mixamorig:Hips", "mixamorig:Neck", "mixamorig:Spine1", "mixamorig:LeftArm", "mixamorig:RightArm",
        "mixamorig:LeftForeArm", "mixamorig:RightForeArm", "mixamorig:LeftHand", "mixamorig:RightHand",
        "mixamorig:LeftUpLeg", "mixamorig:RightUpLeg", "mixamorig:LeftLeg", "mixamorig:RightLeg",
        "mixamorig:LeftFoot", "mixamorig:RightFoot"}) {
    EXPECT_GE(find_node(loaded.model, bone), 0) << bone;
  }
  EXPECT_EQ(clip_names(loaded.model), std::vector<std::string>{"walk"});
}

// Width runs along x and depth along z, each centred on the origin. For house_small, 2 by 3, x
// should span about -1 to 1 and z about -1.5 to 1.5.
TEST(Assetgen, BuildingsFitTheirFootprintsAroundTheOrigin) {
  struct Case {
    const char* file;
    double width, depth;
  };
  for (const Case& c : {Case{"house_small", 2, 3}, Case{"chapel", 4, 6}, Case{"tavern", 7, 4}}) {
    const Loaded loaded = load(std::string("models/") + c.file + ".glb");
    ASSERT_TRUE(loaded.ok) << c.file;
    const auto [low, high] = position_bounds(loaded.model);
    EXPECT_NEAR(low.x, -c.width / 2, 0.35) << c.file;
    EXPECT_NEAR(high.x, c.width / 2, 0.35) << c.file;
    EXPECT_NEAR(low.z, -c.depth / 2, 0.35) << c.file;
    // The +z side has a wider tolerance than the others: for house_small the high edge may reach
    // 2.25, where the opposite side may go no further than -1.85.
    EXPECT_NEAR(high.z, c.depth / 2, 0.75) << c.file;
    EXPECT_NEAR(low.y, 0.0, 1e-4) << c.file;
  }
}

// An item's origin is where it is gripped, so its bounds must reach both below and above y = 0.
TEST(Assetgen, HeldItemsStandOnTheirGripAlongY) {
  for (const shared::ItemDef& item : shared::ALL_ITEMS()) {
    // The empty-slot test must stay first, since the comparisons after it dereference the
    // optional.
    if (!item.equip_slot || (*item.equip_slot != "MainHand" && *item.equip_slot != "OffHand")) continue;
    const Loaded loaded = load("models/items/" + lower(item.name) + ".glb");
    ASSERT_TRUE(loaded.ok) << item.name;
    // The single root node carries the item's name in its original case, although the file name is
    // lower-cased.
    EXPECT_EQ(root_names(loaded.model), std::vector<std::string>{item.name});
    const auto [low, high] = position_bounds(loaded.model);
    EXPECT_LT(low.y, 0.0) << item.name;
    EXPECT_GT(high.y, 0.0) << item.name;
    // Anything but a shield must be longer along y than it is wide along x, which catches a model
    // lying on its side.
    if (item.hand != shared::HandKind::Shield) {
      EXPECT_GT(high.y - low.y, high.x - low.x) << item.name;
    }
  }
}

// The expected names are compared as an ordered list against the children of the single top node,
// so a missing, extra or reordered part fails.
TEST(Assetgen, WornItemsNameTheirMeshesBySideAndKeyword) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> by_slot = {
      {"Chest", {"torso", "pauldron_l", "pauldron_r"}},
      {"Legs", {"belt", "cuisse_l", "cuisse_r", "greave_l", "greave_r"}},
      {"Feet", {"boot_l", "boot_r"}},
      {"Hands", {"glove_l", "glove_r"}},
      {"Wrists", {"bracer_l", "bracer_r"}}};
  for (const shared::ItemDef& item : shared::ALL_ITEMS()) {
    // From here on the code relies on an item with an armour kind also having an equip slot,
    // because the slot is dereferenced below without a test.
    if (!item.armor_kind) continue;
    const Loaded loaded = load("models/items/" + lower(item.name) + ".glb");
    ASSERT_TRUE(loaded.ok) << item.name;
    const auto& model = loaded.model;
    ASSERT_EQ(model.scenes[0].nodes.size(), 1u) << item.name;
    const auto& top = model.nodes[model.scenes[0].nodes[0]];
    std::vector<std::string> children;
    for (const int child : top.children)
      children.push_back(model.nodes[child].name);
    // A slot that is not in the table matches no entry; such an item is then only checked for
    // having a mesh on each child.
    for (const auto& [slot, names] : by_slot) {
      if (*item.equip_slot == slot) {
        EXPECT_EQ(children, names) << item.name;
      }
    }
    for (const int child : top.children)
      EXPECT_GE(model.nodes[child].mesh, 0) << item.name;
  }
}

TEST(Assetgen, TexturesAreSmallTilesAndTheSkyFacesMatch) {
  // stbi_info reads the image header without decoding the pixels. A file that is missing or
  // unreadable comes back as 0 by 0, which can never equal the expected 64 by 64.
  auto size_of = [](const std::string& relative) {
    int w = 0, h = 0, channels = 0;
    const bool ok = stbi_info((kAssets / relative).string().c_str(), &w, &h, &channels) != 0;
    return ok ? std::pair<int, int>{w, h} : std::pair<int, int>{0, 0};
  };
  for (const char* name : {"grass", "water", "beach", "wood", "snow"}) {
    EXPECT_EQ(size_of(std::string("textures/") + name + ".png"), (std::pair<int, int>{64, 64})) << name;
  }
  const auto face = size_of("skybox/px.png");
  // Without this check six unreadable faces would all be 0 by 0 and would pass as square and
  // equal.
  EXPECT_GT(face.first, 0);
  EXPECT_EQ(face.first, face.second);
  for (const char* name : {"nx", "py", "ny", "pz", "nz"})
    EXPECT_EQ(size_of(std::string("skybox/") + name + ".png"), face) << name;
}

// Binary mode keeps the bytes untranslated. A missing file reads as empty, the same as an empty
// one.
std::vector<uint8_t> bytes_of(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The second run goes into the same folder, as the build does: it must give the same bytes, drop what an
// earlier run listed and no longer makes, and leave files it never made alone.
TEST(Assetgen, GeneratingTwiceGivesTheSameBytesAndDropsOnlyItsOwnStaleFiles) {
  // The process id keeps test processes running at the same time out of each other's folder, and
  // remove_all clears what an earlier process with the same id may have left.
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tovrane_assetgen_" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  assetgen::Output first(root);
  // Empty sources mean that no font or shaders are copied, so the test covers only what the
  // generators make themselves.
  ASSERT_TRUE(assetgen::generate_all(first, {}));
  // The contents are held in memory because the second run writes over the same files.
  std::map<std::string, std::vector<uint8_t>> bytes;
  for (const std::string& path : first.written())
    bytes[path] = bytes_of(root / path);
  const std::vector<uint8_t> manifest_bytes = bytes_of(root / "manifest.txt");

  {
    // Each stream is a temporary that closes at the end of its statement, so everything is on disk
    // before the second run. Listing stale.glb makes it look like earlier output, while notes.txt
    // stays unlisted. The line with ".." is one that remove_stale skips.
    std::ofstream(root / "models" / "stale.glb") << "old";
    std::ofstream(root / "notes.txt") << "mine";
    std::ofstream(root / "manifest.txt", std::ios::app) << "models/stale.glb\n../outside.txt\n";
  }
  assetgen::Output second(root);
  ASSERT_TRUE(assetgen::generate_all(second, {}));
  EXPECT_EQ(second.written(), first.written());
  for (const auto& [path, content] : bytes)
    ASSERT_EQ(bytes_of(root / path), content) << path;
  // Equality with the first manifest also shows that the two appended lines are gone.
  EXPECT_EQ(bytes_of(root / "manifest.txt"), manifest_bytes);
  EXPECT_FALSE(std::filesystem::exists(root / "models" / "stale.glb"));
  EXPECT_TRUE(std::filesystem::exists(root / "notes.txt"));
  std::filesystem::remove_all(root);
}

}  // namespace
