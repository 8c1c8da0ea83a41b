// The game client's own binary under Xvfb, logged in to a test server by the developer switches, its follow
// camera brought close to the own Warrior: the picture shows the figure with its starting gear, and the
// generated sword's blade and the shield's wooden face are found beside it. The picture stays as
// gear_shot.png in the working directory for a look by eye.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/client/subprocess.hpp"
#include "tests/client/temp_dir.hpp"
#include "tests/client/test_server_process.hpp"
#include "tests/gpu/shot.hpp"

namespace client {
namespace {

using namespace std::chrono_literals;
using gpu_test::Rgb;
using gpu_test::Shot;

// The generated shield's wooden face as the island's sun lights it at the spawn: well apart from the grass,
// the path, the robe and the shadows around the figure.
constexpr Rgb SHIELD_FACE{133, 92, 73};
constexpr int FACE_TOLERANCE = 15;

TEST(GearShot, TheOwnWarriorShowsItsSwordAndShield) {
  TestServerProcess server;
  ASSERT_TRUE(server.listening()) << "the test server did not start";

  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::filesystem::path original(TOVRANE_GAME_BINARY);
  const auto binary = dir.path() / "tovranegame";
  std::filesystem::copy_file(original, binary);
  std::error_code error;
  std::filesystem::create_directory_symlink(original.parent_path() / "assets", dir.path() / "assets", error);
  ASSERT_FALSE(error) << error.message();

  Subprocess game({TOVRANE_XVFB_RUN, "-a", "-s", "-screen 0 1920x1080x24", binary.string()},
                  {{"TOVRANE_AUTOLOGIN", "Outfitted:a-shot-password"},
                   {"TOVRANE_ADDR", server.address},
                   {"TOVRANE_AUTOLOOK", std::nullopt},
                   {"TOVRANE_CAM_OFF", "2.4, 1.9, 2.4"},
                   {"TOVRANE_SCREENSHOT", "12"},
                   {"TOVRANE_QUIT_AFTER", "14"}},
                  dir.path(), true);
  ASSERT_TRUE(game.started());
  std::string output;
  while (const auto line = game.read_line(120s))
    output += *line + "\n";
  EXPECT_EQ(game.wait(30s), 0) << output;
  EXPECT_NE(output.find("gear_walk: anchors="), std::string::npos) << output;

  const auto picture = dir.path() / "shot.png";
  ASSERT_TRUE(std::filesystem::exists(picture)) << output;
  std::filesystem::copy_file(picture, "gear_shot.png", std::filesystem::copy_options::overwrite_existing,
                             error);
  const Shot shot(picture);
  ASSERT_TRUE(shot.loaded());

  // The figure stands in the middle; the sword hangs from its right hand down to the left, the shield
  // covers its left side below the shoulder. The blade's light changes with the idle sway and the chat box's
  // veil darkens part of it, so it is told by its steel hue (bluer than it is red or green, and dark) in the
  // strip left of the figure, where neither sand, grass nor their shadows are blue.
  const int w = shot.width();
  const int h = shot.height();
  int steel = 0;
  for (int y = h * 6 / 10; y < h; ++y)
    for (int x = w / 10; x < w * 42 / 100; ++x) {
      const Rgb c = shot.at(x, y);
      steel += c.b >= c.r + 10 && c.b >= c.g + 6 && c.b < 140 ? 1 : 0;
    }
  EXPECT_GT(steel, 1500) << "no sword blade beside the figure";
  EXPECT_GT(shot.count_near(w * 45 / 100, h / 2, w * 65 / 100, h * 85 / 100, SHIELD_FACE, FACE_TOLERANCE),
            1500)
      << "no shield face beside the figure";
}

}  // namespace
}  // namespace client
