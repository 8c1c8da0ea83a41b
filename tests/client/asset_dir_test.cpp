/*
 * Builds small folder trees in a temp root and checks which asset folder choose_asset_dir picks
 * for an executable folder and a work folder; also pins the text of the build tag. Each case has
 * its own tree.
 */
#include "client/app/asset_dir.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/app/build_tag.hpp"
#include "tests/client/temp_dir.hpp"

namespace client {
namespace {

namespace fs = std::filesystem;

TEST(AssetDir, FirstCandidateWithAModelsEntryWins) {
  struct Case {
    const char* what;
    std::vector<std::string> folders;  // created under the temp root; "exe" is the executable folder
    std::vector<std::string> files;
    std::string expected;  // "exe/..." is relative to the executable folder, the rest to the work folder
  };
  const Case cases[] = {
      {"exe assets beats work assets", {"exe/assets/models", "work/assets/models"}, {}, "exe/assets"},
      {"two up from the exe",
       {"top/a/exe", "top/client/assets/models", "work/assets/models"},
       {},
       "exe/../../client/assets"},
      {"work client/assets", {"work/client/assets/models", "work/assets/models"}, {}, "client/assets"},
      {"work assets", {"work/assets/models"}, {}, "assets"},
      {"a plain file named models counts", {"exe/assets"}, {"exe/assets/models"}, "exe/assets"},
      {"assets without models", {"exe/assets/textures", "work/assets"}, {}, "assets"},
      {"nothing at all", {}, {}, "assets"},
  };
  for (const auto& c : cases) {
    const TempDir root;
    // This case needs the executable deeper, in top/a/exe, so that two levels up plus
    // client/assets is top/client/assets.
    const bool nested_exe = c.folders.size() > 0 && c.folders[0].starts_with("top/");
    const fs::path exe = root.path() / (nested_exe ? "top/a/exe" : "exe");
    const fs::path work = root.path() / "work";
    fs::create_directories(exe);
    fs::create_directories(work);
    for (const auto& folder : c.folders)
      fs::create_directories(root.path() / folder);
    for (const auto& file : c.files)
      std::ofstream(root.path() / file) << "x";
    // Paths compare element by element without resolving "..", so the result must be spelled
    // exactly this way; a work folder hit is expected as a relative path.
    const fs::path expected =
        c.expected.starts_with("exe/") ? exe / c.expected.substr(4) : fs::path(c.expected);
    EXPECT_EQ(choose_asset_dir(exe, work), expected) << c.what;
  }
}

// Raising either build number means changing this text.
TEST(BuildTag, JoinsTheClientAndSharedBuildNumbers) {
  EXPECT_EQ(build_tag(), "C146S62");
}

}  // namespace
}  // namespace client
