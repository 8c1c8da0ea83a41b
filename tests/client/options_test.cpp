/*
 * Checks how options are read from JSON text and written back. Reading is all or nothing: a text
 * that breaks a rule gives the defaults, never a mix of read and default values. The load cases
 * parse strings in memory, while the save tests compare exact bytes, make a round trip through a
 * file in a temporary directory and break a save midway with a substitute writer.
 */
#include "client/app/options.hpp"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/client/temp_dir.hpp"

namespace client {
namespace {

// The arguments follow the field order of Options, which is also the order of the array form in
// the load cases. The last two have defaults because a file may leave them out.
Options make(bool fullscreen, bool vsync, uint32_t frame_limit, bool remember = false,
             std::string name = {}) {
  return Options{fullscreen, vsync, frame_limit, remember, std::move(name)};
}

// The count includes the outer object, so nested(3) adds two arrays and ends in "deep": [[]]}. It
// needs at least 2 levels, since with 1 the key would have no value.
std::string nested(int levels) {
  // The outer object is the first level; the rest nest under an unknown key.
  std::string text = R"({"fullscreen": true, "vsync": true, "frame_limit": 60, "deep": )";
  for (int i = 1; i < levels; ++i)
    text += '[';
  for (int i = 1; i < levels; ++i)
    text += ']';
  return text + "}";
}

TEST(OptionsLoad, FilesGiveTheirValuesOrAllDefaults) {
  // The defaults have both flags off and a limit of 240, so they differ from the 60 fps options in
  // three fields and a refused text cannot pass for an accepted one.
  const Options defaults;
  const Options sixty = make(true, true, 60);
  struct Case {
    const char* what;
    std::string text;
    Options expected;
  };
  const Case cases[] = {
      {"the 60 fps file", R"({"fullscreen": true, "vsync": true, "frame_limit": 60})", sixty},
      {"no frame_limit", R"({"fullscreen": true, "vsync": true})", defaults},
      {"no fullscreen", R"({"vsync": true, "frame_limit": 60})", defaults},
      {"frame_limit twice", R"({"fullscreen": true, "vsync": true, "frame_limit": 60, "frame_limit": 60})",
       defaults},
      {"negative", R"({"fullscreen": true, "vsync": true, "frame_limit": -1})", defaults},
      {"minus zero", R"({"fullscreen": true, "vsync": true, "frame_limit": -0})", defaults},
      {"fraction", R"({"fullscreen": true, "vsync": true, "frame_limit": 60.0})", defaults},
      {"exponent", R"({"fullscreen": true, "vsync": true, "frame_limit": 6e1})", defaults},
      {"quoted number", R"({"fullscreen": true, "vsync": true, "frame_limit": "60"})", defaults},
      {"above u32", R"({"fullscreen": true, "vsync": true, "frame_limit": 4294967296})", defaults},
      {"u32 max", R"({"fullscreen": true, "vsync": true, "frame_limit": 4294967295})",
       make(true, true, 4294967295u)},
      {"number for a flag", R"({"fullscreen": 1, "vsync": true, "frame_limit": 60})", defaults},
      {"null name", R"({"fullscreen": true, "vsync": true, "frame_limit": 60, "saved_name": null})",
       defaults},
      {"object for a known key", R"({"fullscreen": {}, "vsync": true, "frame_limit": 60})", defaults},
      {"unknown keys skipped", R"({"zoom": [1, {"a": null}], "fullscreen": true, "vsync": true,
                                   "frame_limit": 60, "zoom": 2})",
       sixty},
      {"keys are case-sensitive", R"({"Fullscreen": true, "vsync": true, "frame_limit": 60})", defaults},
      {"escaped key", R"({"fullscreen": true, "vsync": true, "fr\u0061me_limit": 60})", sixty},
      {"remembered name", R"({"fullscreen": false, "vsync": false, "frame_limit": 30, "remember_name": true,
                              "saved_name": "Ærø \"q\" \\"})",
       make(false, false, 30, true, "Ærø \"q\" \\")},
      {"only the name missing",
       R"({"fullscreen": true, "vsync": true, "frame_limit": 60, "remember_name": true})",
       make(true, true, 60, true)},
      {"array of three", "[true, false, 120]", make(true, false, 120)},
      {"array of five", R"([false, true, 0, true, "bo"])", make(false, true, 0, true, "bo")},
      {"array of two", "[true, false]", defaults},
      {"array of six", R"([false, true, 0, true, "bo", 1])", defaults},
      {"array element of the wrong type", R"([true, false, "120"])", defaults},
      {"trailing comma", R"({"fullscreen": true, "vsync": true, "frame_limit": 60,})", defaults},
      {"trailing text", R"({"fullscreen": true, "vsync": true, "frame_limit": 60} x)", defaults},
      {"two values", R"({"fullscreen": true, "vsync": true, "frame_limit": 60}{})", defaults},
      {"trailing whitespace", "{\"fullscreen\": true, \"vsync\": true, \"frame_limit\": 60} \t\r\n", sixty},
      {"byte-order mark", "\xEF\xBB\xBF{\"fullscreen\": true, \"vsync\": true, \"frame_limit\": 60}",
       defaults},
      {"bad UTF-8 in a string",
       "{\"fullscreen\": true, \"vsync\": true, \"frame_limit\": 60, \"x\": \"\xC3\"}", defaults},
      {"a bare number", "60", defaults},
      {"empty", "", defaults},
      {"128 levels", nested(128), sixty},
      {"129 levels", nested(129), defaults},
  };
  for (const auto& c : cases) {
    // A refused text yields no value, and value_or turns that into the defaults the table expects.
    EXPECT_EQ(parse_options(c.text).value_or(Options{}), c.expected) << c.what;
  }
}

// Fixes the key order, the two-space indent and the lack of a newline after the last brace. The
// second value shows the escaping: a line break and a control byte are escaped, while non-ASCII
// letters are written as they are.
TEST(OptionsSave, DefaultFileIsExactlyTheseBytes) {
  EXPECT_EQ(options_json(Options{}),
            "{\n"
            "  \"fullscreen\": false,\n"
            "  \"vsync\": false,\n"
            "  \"frame_limit\": 240,\n"
            "  \"remember_name\": false,\n"
            "  \"saved_name\": \"\"\n"
            "}");
  EXPECT_EQ(
      options_json(make(true, true, 7, true, "Zoë\n\x01")),
      "{\n  \"fullscreen\": true,\n  \"vsync\": true,\n  \"frame_limit\": 7,\n  \"remember_name\": true,\n"
      "  \"saved_name\": \"Zoë\\n\\u0001\"\n}");
}

TEST(OptionsSave, SaveThenLoadGivesTheSameValues) {
  const TempDir dir;
  const auto path = dir.path() / "options.json";
  // Quotes, a backslash and multi-byte characters have to survive both the escaping on save and
  // the decoding on load.
  const Options saved = make(true, false, 144, true, "\"Quoted\" back\\slash Ünïcødé 名前");
  saved.save(path);
  EXPECT_EQ(Options::load(path), saved);
  // A file that does not exist is no error: loading it gives the defaults.
  EXPECT_EQ(Options::load(dir.path() / "missing.json"), Options{});
}

TEST(OptionsSave, WriteFailingHalfWayLeavesTheOldFile) {
  const TempDir dir;
  const auto path = dir.path() / "options.json";
  const Options old = make(true, true, 60);
  old.save(path);
  // Stands in for a disk that fails midway: half of the bytes really are written before failure is
  // reported, so saving straight over the old file would damage it.
  const ByteWriter half_then_fail = [](int fd, std::string_view bytes) {
    static_cast<void>(write_all(fd, bytes.substr(0, bytes.size() / 2)));  // it fails either way
    return false;
  };
  make(false, false, 30, true, "new").save(path, half_then_fail);
  // The old options are not the defaults, so a truncated file, which would load as defaults,
  // cannot pass this check.
  EXPECT_EQ(Options::load(path), old);
  // The raw bytes are compared too, since a file with other formatting could load to the same
  // values.
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  EXPECT_EQ(bytes.str(), options_json(old));
  // The failed save must not leave its partial temporary file beside the real one.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "options.json.tmp"));
}

}  // namespace
}  // namespace client
