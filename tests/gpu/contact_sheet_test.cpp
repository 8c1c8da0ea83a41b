// One picture of the generated models, each in its own cell of a grid, through the real window and
// renderer (under Xvfb): every hero body, every mob, the buildings with the campfire and a few items,
// scaled and centred to their cell by their bounds. Every cell must show its model; a copy of the sheet
// is kept for people to look at.

#include <gtest/gtest.h>

#include <glm/ext/quaternion_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/client/temp_dir.hpp"
#include "tests/gpu/model_stage.hpp"
#include "tests/gpu/shot.hpp"

namespace engine {
namespace {

constexpr int kColumns = 8;
constexpr int kRows = 4;
constexpr int kCell = 120;           // pixels
constexpr float kFill = 0.82f;       // of a cell, for the model's larger side
constexpr int kModelTolerance = 60;  // colour distance from the background that counts as the model
constexpr int kMinimumPixels = 150;  // of a cell's 14,400; a staff, thin and long, shows about 300

constexpr std::array<const char*, kColumns* kRows> kModels = {"body_warrior",
                                                              "body_rogue",
                                                              "body_priest",
                                                              "body_f_warrior",
                                                              "body_f_rogue",
                                                              "body_f_priest",
                                                              "player",
                                                              "rogue",
                                                              "priest",
                                                              "skeleton",
                                                              "goblin",
                                                              "orc",
                                                              "ghoul",
                                                              "troll",
                                                              "golem",
                                                              "banshee",
                                                              "shadowstalker",
                                                              "minotaur",
                                                              "deathknight",
                                                              "frostgiant",
                                                              "lich",
                                                              "house_small",
                                                              "chapel",
                                                              "tavern",
                                                              "campfire",
                                                              "items/sword_12",
                                                              "items/staff_12",
                                                              "items/shield_12",
                                                              "items/plate_head_12",
                                                              "items/dagger_12",
                                                              "items/axe_01",
                                                              "items/pickaxe_01"};

// Seen a little from the right and from above, so that the models show some depth and the sun lights the side
// in view.
const glm::quat kFacing =
    glm::angleAxis(0.2f, glm::vec3(1, 0, 0)) * glm::angleAxis(-0.5f, glm::vec3(0, 1, 0));

// The cell's centre in world units: cells are one unit wide, the grid centred on the origin.
glm::vec3 cell_centre(int index) {
  const int column = index % kColumns;
  const int row = index / kColumns;
  return {column + 0.5f - kColumns / 2.0f, kRows / 2.0f - row - 0.5f, 0.0f};
}

// Scales and turns the model so that its bounds, as the camera sees them, fill the cell.
Transform placement(const Aabb& bounds, int index) {
  glm::vec2 low{1e9f}, high{-1e9f};
  for (int corner = 0; corner < 8; ++corner) {
    const glm::vec3 local{corner & 1 ? bounds.max.x : bounds.min.x, corner & 2 ? bounds.max.y : bounds.min.y,
                          corner & 4 ? bounds.max.z : bounds.min.z};
    const glm::vec3 seen = kFacing * (local - bounds.center());
    low = glm::min(low, glm::vec2(seen));
    high = glm::max(high, glm::vec2(seen));
  }
  const float size = std::max({high.x - low.x, high.y - low.y, 1e-4f});
  Transform transform;
  transform.scale = glm::vec3(kFill / size);
  transform.rotation = kFacing;
  const glm::vec2 middle = (low + high) * 0.5f;
  transform.translation = cell_centre(index) - kFacing * (bounds.center() * transform.scale) -
                          glm::vec3(middle * transform.scale.x, 0.0f);
  return transform;
}

TEST(ContactSheet, EveryGeneratedModelShowsInItsCell) {
  App app;
  gpu_test::build_stage(app, TOVRANE_ASSET_DIR, kColumns * kCell, kRows * kCell);
  World& world = app.world();
  std::vector<Entity> holders;
  for (const char* model : kModels)
    holders.push_back(gpu_test::spawn_model(world, std::string("models/") + model + ".glb"));
  if (!gpu_test::settle(app, holders)) {
    for (std::size_t i = 0; i < holders.size(); ++i) {
      EXPECT_TRUE(world.has<SceneInstanceReady>(holders[i])) << kModels[i] << " did not load and spawn";
    }
    FAIL() << "not every model spawned";
  }

  for (std::size_t i = 0; i < holders.size(); ++i) {
    const auto bounds = gpu_test::model_bounds(world, holders[i]);
    ASSERT_TRUE(bounds.has_value()) << kModels[i] << " spawned no mesh";
    *world.get_mut<Transform>(holders[i]) = placement(*bounds, static_cast<int>(i));
  }
  // Far away and narrow, so that every cell is seen almost straight on and at the same scale.
  Camera3d camera;
  const float distance = 40.0f;
  camera.projection.fov = 2.0f * std::atan(kRows / 2.0f / distance);
  camera.projection.near = distance / 2.0f;
  camera.projection.far = distance * 2.0f;
  world.spawn(camera, gpu_test::looking_at({0, 0, distance}, {0, 0, 0}));
  app.update();

  client::TempDir dir;
  const auto shot_path = dir.path() / "sheet.png";
  ASSERT_TRUE(gpu_test::capture(app, shot_path));
  const std::filesystem::path kept = TOVRANE_SHEET_PATH;
  std::error_code error;
  std::filesystem::create_directories(kept.parent_path(), error);
  std::filesystem::copy_file(shot_path, kept, std::filesystem::copy_options::overwrite_existing, error);
  std::fprintf(stderr, "contact sheet kept at %s%s\n", kept.c_str(), error ? " (copy failed)" : "");

  const gpu_test::Shot sheet(shot_path);
  ASSERT_TRUE(sheet.loaded());
  ASSERT_EQ(sheet.width(), kColumns * kCell);
  ASSERT_EQ(sheet.height(), kRows * kCell);
  for (std::size_t i = 0; i < kModels.size(); ++i) {
    const int x0 = static_cast<int>(i % kColumns) * kCell;
    const int y0 = static_cast<int>(i / kColumns) * kCell;
    const int cell_pixels = kCell * kCell;
    const int background =
        sheet.count_near(x0, y0, x0 + kCell, y0 + kCell, gpu_test::stage_background_rgb, kModelTolerance);
    EXPECT_GE(cell_pixels - background, kMinimumPixels) << kModels[i] << " barely shows in its cell";
    std::fprintf(stderr, "%-20s %5d model pixels\n", kModels[i], cell_pixels - background);
  }
}

}  // namespace
}  // namespace engine
