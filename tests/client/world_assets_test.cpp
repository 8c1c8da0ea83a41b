/*
 * Checks how the world's asset table picks models, that the files it requests exist, and how the
 * skybox goes from a setting to six faces to one layered image. The model lookups compare handles
 * with made-up ids, so they load nothing. The file check is compiled only when an asset folder is
 * defined.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "client/world/assets.hpp"
#include "client/world/skybox.hpp"

namespace client {
namespace {

// Bodies, clips and mobs get ids from separate ranges, starting at 101, 200 and 300, so a lookup
// that lands on the wrong entry compares unequal instead of passing by chance.
WorldAssets numbered_assets() {
  WorldAssets assets;
  const auto scene = [](uint32_t id) { return engine::Handle<engine::Scene>{id}; };
  assets.body_warrior = scene(101);
  assets.body_rogue = scene(102);
  assets.body_priest = scene(103);
  assets.body_f_warrior = scene(104);
  assets.body_f_rogue = scene(105);
  assets.body_f_priest = scene(106);
  for (uint32_t i = 0; i < HERO_CLIP_COUNT; ++i)
    assets.hero_clips[i] = {200 + i};
  for (uint32_t i = 0; i < MOB_KIND_COUNT; ++i)
    assets.mob_scenes[i] = scene(300 + i);
  return assets;
}

TEST(WorldAssets, HeroForMatchesClassAndBodyExactly) {
  const WorldAssets assets = numbered_assets();
  struct Case {
    std::string_view class_name, body;
    engine::Handle<engine::Scene> scene;
  };
  // Class and body fall back separately, and case counts: "rogue" with "f" gives the warrior but
  // keeps the f body, while "Priest" with "F" or "female" keeps the class and loses the f body.
  const Case cases[] = {
      {"Rogue", "f", assets.body_f_rogue},   {"rogue", "f", assets.body_f_warrior},
      {"Priest", "f", assets.body_f_priest}, {"Priest", "female", assets.body_priest},
      {"Priest", "F", assets.body_priest},   {"", "", assets.body_warrior},
      {"Rogue", "", assets.body_rogue},      {"Warrior", "f", assets.body_f_warrior},
  };
  for (const Case& c : cases) {
    const HeroModel hero = assets.hero_for(c.class_name, c.body);
    EXPECT_EQ(hero.scene, c.scene) << c.class_name << "/" << c.body;
    EXPECT_EQ(hero.clips, assets.hero_clips);
  }
}

TEST(WorldAssets, MobSceneForIndexesByKind) {
  const WorldAssets assets = numbered_assets();
  // Ties the enum's order to the array: Lich must stay at 11 and ShadowStalker at 7.
  EXPECT_EQ(assets.mob_scene_for(shared::MobKind::Lich), assets.mob_scenes[11]);
  EXPECT_EQ(assets.mob_scene_for(shared::MobKind::ShadowStalker), assets.mob_scenes[7]);
}

#ifdef TOVRANE_ASSET_DIR
TEST(WorldAssets, EveryRequestedFileIsInTheGeneratedFolder) {
  const std::filesystem::path root = TOVRANE_ASSET_DIR;
  const auto files = world_asset_files();
  // The sum is 40 and counts requests, not distinct files, so adding an asset means changing its
  // term here.
  EXPECT_EQ(files.size(), 2u + 7u + 1u + 12u + 4u + 2u + 2u + 10u);  // beach is requested twice
  for (const std::string& file : files)
    EXPECT_TRUE(std::filesystem::is_regular_file(root / file)) << file;
  for (const auto face : SKYBOX_FACE_NAMES) {
    EXPECT_TRUE(std::filesystem::is_regular_file(root / "skybox" / (std::string(face) + ".png"))) << face;
  }
  for (const char* shader : {"shaders/water.wesl", "shaders/campfire.wesl", "shaders/toon.wesl"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(root / shader)) << shader;
  }
}
#endif

TEST(Skybox, BrightnessParsesTheWholeValue) {
  EXPECT_EQ(sky_brightness(std::nullopt), 1000.0f);
  EXPECT_EQ(sky_brightness("250"), 250.0f);
  EXPECT_EQ(sky_brightness("bright"), 1000.0f);
  // A space on either side already spoils the number and brings back the default.
  EXPECT_EQ(sky_brightness(" 250"), 1000.0f);
  EXPECT_EQ(sky_brightness("250 "), 1000.0f);
  EXPECT_EQ(sky_brightness(""), 1000.0f);
}

TEST(Skybox, OnlyExactlyZeroSwitchesItOff) {
  const auto root = std::filesystem::temp_directory_path();
  engine::AssetServer server(root, 1);
  const SkyboxFaces off = skybox_faces(server, std::string("0"));
  EXPECT_TRUE(off.done);
  EXPECT_TRUE(off.faces.empty());
  // Near misses such as "00" and "off" still request the six faces, and done stays false while
  // these are outstanding.
  for (const auto& on : {std::optional<std::string>{}, std::optional<std::string>{"00"},
                         std::optional<std::string>{"off"}, std::optional<std::string>{""}}) {
    const SkyboxFaces faces = skybox_faces(server, on);
    EXPECT_FALSE(faces.done);
    EXPECT_EQ(faces.faces.size(), 6u);
  }
  // Lets the loads started above finish before the server goes out of scope.
  server.wait_for_workers();
}

TEST(Skybox, CubeTakesTheFacesInOrderAndRefusesUnequalOnes) {
  std::array<engine::Image, 6> faces;
  std::array<const engine::Image*, 6> pointers{};
  for (uint8_t i = 0; i < 6; ++i) {
    // The red byte carries the face's number. At four bytes a pixel, pixels[8] must be 2, the
    // first byte of the third face.
    faces[i] = engine::solid_image(i, 0, 0, 255);
    pointers[i] = &faces[i];
  }
  const auto cube = assemble_cube(pointers);
  ASSERT_TRUE(cube.has_value());
  EXPECT_EQ(cube->array_layers, 6u);
  EXPECT_TRUE(cube->cube_view);
  for (uint8_t i = 0; i < 6; ++i)
    EXPECT_EQ(cube->pixels[i * 4u], i);
  // Replaced in place, so pointers[2] now leads to an image of 2 by 1 beside five of a single
  // pixel.
  faces[2] = *engine::make_image(2, 1, 1, engine::ImageFormat::Rgba8Srgb, std::vector<uint8_t>(8, 0));
  EXPECT_FALSE(assemble_cube(pointers).has_value());
}

}  // namespace
}  // namespace client
