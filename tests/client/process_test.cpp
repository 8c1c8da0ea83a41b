// The game binary as a process: what happens before the window opens.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "subprocess.hpp"
#include "temp_dir.hpp"

namespace client {
namespace {

using namespace std::chrono_literals;

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(GameBinary, CrashTestEndsWithCodeSeventyBeforeTheOptionsAndTheBanner) {
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // A copy of its own, so that its logs folder is this test's alone.
  const auto binary = dir.path() / "tovranegame";
  std::filesystem::copy_file(TOVRANE_GAME_BINARY, binary);
  {
    std::ofstream options(dir.path() / "options.json");
    options << "not json";  // read, it would be replaced by nothing; it must not even be read
  }
  Subprocess game({binary.string()}, {{"TOVRANE_CRASH_TEST", ""}, {"DISPLAY", std::nullopt}}, dir.path());
  ASSERT_TRUE(game.started());
  EXPECT_EQ(game.wait(30s), 70);

  std::vector<std::filesystem::path> logs;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "logs"))
    logs.push_back(entry.path());
  ASSERT_EQ(logs.size(), 1u);
  const std::string log = read_whole(logs[0]);
  EXPECT_NE(log.find("crash test"), std::string::npos) << log;
  EXPECT_NE(log.find("===== PANIC ====="), std::string::npos) << log;
  EXPECT_EQ(log.find("starting"), std::string::npos) << "no banner before the crash test";
  EXPECT_EQ(read_whole(dir.path() / "options.json"), "not json");
}

}  // namespace
}  // namespace client
