// The game client with its real window under Xvfb: it starts, runs its frames, takes its developer
// screenshot and ends on the developer quit timer with exit code 0, leaving its log file with the banner.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/client/subprocess.hpp"
#include "tests/client/temp_dir.hpp"

namespace client {
namespace {

using namespace std::chrono_literals;

TEST(GameWindow, QuitTimerEndsTheRunWithCodeZeroAndTheBannerIsLogged) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const std::filesystem::path original(TOVRANE_GAME_BINARY);
  const auto binary = dir.path() / "tovranegame";
  std::filesystem::copy_file(original, binary);
  std::error_code error;
  if (std::filesystem::exists(original.parent_path() / "assets")) {
    std::filesystem::create_directory_symlink(original.parent_path() / "assets", dir.path() / "assets",
                                              error);
  }

  Subprocess game({TOVRANE_XVFB_RUN, "-a", "-s", "-screen 0 1920x1080x24", binary.string()},
                  {{"TOVRANE_SCREENSHOT", "1"}, {"TOVRANE_QUIT_AFTER", "2"}}, dir.path());
  ASSERT_TRUE(game.started());
  EXPECT_EQ(game.wait(120s), 0);

  std::vector<std::filesystem::path> logs;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "logs"))
    logs.push_back(entry.path());
  ASSERT_EQ(logs.size(), 1u);
  std::ifstream file(logs[0]);
  std::ostringstream text;
  text << file.rdbuf();
  const std::string log = text.str();
  EXPECT_EQ(log.rfind("TovraneGame client build C146S62 starting\nexe_dir: " + dir.path().string() + "\n", 0),
            0u)
      << log;
  EXPECT_NE(log.find("\nplatform: linux x86_64\n"), std::string::npos) << log;

  // shot.png in the working directory: a PNG of the whole window (its size sits big-endian in the header).
  std::ifstream shot(dir.path() / "shot.png", std::ios::binary);
  ASSERT_TRUE(shot.good());
  std::vector<unsigned char> header(24);
  shot.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
  ASSERT_EQ(shot.gcount(), 24);
  EXPECT_EQ(std::string(header.begin() + 1, header.begin() + 4), "PNG");
  const auto big_endian = [&](int at) {
    return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
  };
  EXPECT_EQ(big_endian(16), 1920);
  EXPECT_EQ(big_endian(20), 1080);
}

}  // namespace
}  // namespace client
