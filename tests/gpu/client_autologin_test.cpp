// The game client with its real window under Xvfb, started with the developer switches for an unattended
// login against a test server: it reaches the world, ends on its quit timer, and the password it was given
// appears in nothing the run wrote.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/client/subprocess.hpp"
#include "tests/client/temp_dir.hpp"
#include "tests/client/test_server_process.hpp"

namespace client {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view PASSWORD = "Xq7-unattended-pw";

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::set<std::filesystem::path> files_under(const std::filesystem::path& folder) {
  std::set<std::filesystem::path> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file(error) && !it->is_symlink(error)) files.insert(it->path());
  }
  return files;
}

TEST(GameWindow, AutoLoginReachesTheWorldAndThePasswordIsWrittenNowhere) {
  TestServerProcess server;
  ASSERT_TRUE(server.listening()) << "the test server did not start";

  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // A copy of its own beside the generated assets, so that its logs folder holds this run's file alone.
  const std::filesystem::path original(TOVRANE_GAME_BINARY);
  const auto binary = dir.path() / "tovranegame";
  std::filesystem::copy_file(original, binary);
  std::error_code error;
  if (std::filesystem::exists(original.parent_path() / "assets")) {
    std::filesystem::create_directory_symlink(original.parent_path() / "assets", dir.path() / "assets",
                                              error);
  }
  const auto logs = dir.path() / "logs";
  const std::set<std::filesystem::path> logs_before = files_under(logs);
  const std::set<std::filesystem::path> before = files_under(dir.path());

  // The quit timer counts frame time from the first frame: room to reach the world on a busy machine.
  Subprocess game({TOVRANE_XVFB_RUN, "-a", "-s", "-screen 0 1920x1080x24", binary.string()},
                  {{"TOVRANE_AUTOLOGIN", "Unattended:" + std::string(PASSWORD)},
                   {"TOVRANE_ADDR", server.address},
                   {"TOVRANE_AUTOLOOK", std::nullopt},
                   {"TOVRANE_QUIT_AFTER", "15"}},
                  dir.path(), true);
  ASSERT_TRUE(game.started());
  std::string output;
  while (const auto line = game.read_line(120s))
    output += *line + "\n";
  EXPECT_EQ(game.wait(30s), 0) << output;

  std::vector<std::filesystem::path> new_logs;
  std::ranges::set_difference(files_under(logs), logs_before, std::back_inserter(new_logs));
  ASSERT_EQ(new_logs.size(), 1u) << output;
  const std::string log = read_whole(new_logs[0]);
  EXPECT_NE(log.find("[dev] auto-connecting to " + server.address + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("entered state Game\n"), std::string::npos) << log;
  EXPECT_NE(output.find("entered state Game"), std::string::npos) << output;

  EXPECT_EQ(output.find(PASSWORD), std::string::npos) << "the console shows the password";
  std::vector<std::filesystem::path> written;
  std::ranges::set_difference(files_under(dir.path()), before, std::back_inserter(written));
  for (const auto& path : written) {
    EXPECT_EQ(read_whole(path).find(PASSWORD), std::string::npos) << path << " holds the password";
  }
  for (const auto& path : new_logs)
    std::filesystem::remove(path, error);
}

}  // namespace
}  // namespace client
