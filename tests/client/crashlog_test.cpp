/*
 * Takes the log file through its life in temp folders: init opens it under logs and prunes old
 * ones, banner and the log layer write to it, and a fatal end adds its report. The open file is
 * state of the process, so a test that writes calls init first, and a later init moves the writing
 * to its own file. Fatal ends run in a child process, and the parent reads the file they leave
 * behind.
 */
#include "client/app/crashlog.hpp"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/app/log_file_layer.hpp"
#include "engine/app/fatal.hpp"
#include "engine/log/event.hpp"
#include "engine/log/layer.hpp"
#include "engine/log/span.hpp"
#include "tests/client/temp_dir.hpp"

namespace client::crashlog {
namespace {

namespace fs = std::filesystem;

// Gives an empty string for a file that cannot be opened, so a missing log shows up as a failed
// comparison of its text.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Sorted because a directory iterator promises no order; expected lists must be sorted the same
// way.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

shared::Result<fs::path> init_in(const fs::path& root, std::string_view stamp) {
  const std::vector<fs::path> roots{root};
  return init(roots, GAME_LOG_PREFIX, stamp);
}

// Age is judged by name, as the stamp in it sorts by time. Of the 31 older logs, 30 dated ones and
// tovranegame_.log, the last 24 by name stay: days 7 to 30. Days 1 to 6 and the one without a
// stamp go.
TEST(CrashLogInit, KeepsTheNewFileAndTheNewest24Others) {
  const TempDir root;
  const fs::path logs = root.path() / "logs";
  fs::create_directories(logs);
  for (int day = 1; day <= 30; ++day) {
    std::ofstream(logs / fmt::format("tovranegame_2026-01-{:02}_10-00-00.log", day)) << "old";
  }
  // Near misses that pruning must leave alone: another ending, a capital letter, no underscore
  // after the prefix, and a different name.
  const std::vector<std::string> others{"tovranegame_notes.txt", "Tovranegame_x.log", "tovranegamex.log",
                                        "other.log"};
  for (const auto& name : others)
    std::ofstream(logs / name) << "mine";
  std::ofstream(logs / "tovranegame_.log") << "counts";  // sorts first, so it goes

  // A stamp that sorts before every old file: only the rule that the new file is never pruned keeps it.
  const auto path = init_in(root.path(), "2000-01-01_00-00-00");
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(*path, logs / "tovranegame_2000-01-01_00-00-00.log");

  std::vector<std::string> expected = others;
  expected.push_back("tovranegame_2000-01-01_00-00-00.log");
  for (int day = 7; day <= 30; ++day)
    expected.push_back(fmt::format("tovranegame_2026-01-{:02}_10-00-00.log", day));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(logs), expected);
}

// The stamp counts whole seconds, so two starts can ask for the same name. The second gets _2
// before the ending, and the exact texts show that neither run writes into the other's file.
TEST(CrashLogInit, SecondStartInTheSameSecondGetsItsOwnFile) {
  const TempDir root;
  const auto first = init_in(root.path(), "2026-03-07_18-05-09");
  banner("first run");
  const auto second = init_in(root.path(), "2026-03-07_18-05-09");
  banner("second run");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(second->filename(), "tovranegame_2026-03-07_18-05-09_2.log");
  EXPECT_EQ(read_file(*first), "first run\n");
  EXPECT_EQ(read_file(*second), "second run\n");
}

TEST(CrashLogInit, UnusableFirstRootFallsBackToTheNext) {
  const TempDir temp;
  // A plain file where the folder should be: no "logs" can be made in it, whatever rights the test has.
  const fs::path exe = temp.path() / "exe";
  const fs::path work = temp.path() / "work";
  std::ofstream(exe) << "not a folder";
  fs::create_directories(work);
  const std::vector<fs::path> roots{exe, work};
  const auto path = init(roots, GAME_LOG_PREFIX, "2026-03-07_18-05-09");
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(path->parent_path(), work / "logs");
  EXPECT_FALSE(fs::exists(exe / "logs"));
}

// With every root unusable, init reports failure in its result and does not end the program.
TEST(CrashLogInit, NoUsableRootGivesNoFile) {
  const TempDir temp;
  const fs::path blocker = temp.path() / "file";
  std::ofstream(blocker) << "not a folder";
  const std::vector<fs::path> roots{blocker};
  EXPECT_FALSE(init(roots, GAME_LOG_PREFIX, "2026-03-07_18-05-09").ok());
}

TEST(CrashLogStamp, HasTheDateTimeShape) {
  const std::string stamp = time_stamp();
  // Stops the test before the indexing below if the text is too short. A stamp such as
  // 2026-03-07_18-05-09 has 19 characters; a 20th is accepted only as a closing Z.
  ASSERT_GE(stamp.size(), 19u);
  EXPECT_EQ(stamp[4], '-');
  EXPECT_EQ(stamp[10], '_');
  EXPECT_EQ(stamp[13], '-');
  EXPECT_TRUE(stamp.size() == 19 || (stamp.size() == 20 && stamp.back() == 'Z')) << stamp;
}

// The leading newline sets the report off from the log text before it, and the report ends in a
// newline although the backtrace passed in has none.
TEST(CrashReport, FollowsTheTemplate) {
  EXPECT_EQ(crash_report("at a.cpp:1:2\nboom", "0: f\n1: g"),
            "\n===== PANIC =====\nat a.cpp:1:2\nboom\n===== BACKTRACE =====\n0: f\n1: g\n");
}

// Logs one line with NO_COLOR unset and one with it set; neither may hold an escape character.
TEST(CrashLogLayer, WritesPlainLinesWhateverNoColorSays) {
  const TempDir root;
  const auto path = init_in(root.path(), "2026-03-07_18-05-09");
  ASSERT_TRUE(path.ok());
  std::shared_ptr<engine::log::Layer> layer = log_layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(log_layer(), nullptr);  // the file is handed out once
  engine::log::add_layer(layer);
  ::unsetenv("NO_COLOR");
  engine::log::info("client::test", "first", {{"count", 3}});
  ::setenv("NO_COLOR", "1", 1);
  {
    // The span is open only inside this block, so its name and field appear in front of the second
    // line and not the first.
    const engine::log::ScopedSpan span("system", "name", "client::net::net_poll_system");
    engine::log::warn("client::test", "second");
  }
  ::unsetenv("NO_COLOR");
  // Layers are registered for the whole process; removing them keeps this one from receiving the
  // events of later tests.
  engine::log::clear_layers();

  const std::string text = read_file(*path);
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
  // Must match the whole text, so a third line would fail. Levels are padded to five characters,
  // hence the two spaces before INFO and WARN.
  const std::regex lines(
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z  INFO client::test: first count=3\n)"
      R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z  WARN system\{name=client::net::net_poll_system\}: )"
      R"(client::test: second\n)");
  EXPECT_TRUE(std::regex_match(text, lines)) << text;
}

// log_layer and take_layer_file draw on the same file: once either has taken it, log_layer returns
// null, even though init succeeded.
TEST(CrashLogLayer, NoneWithoutALogFile) {
  const TempDir root;
  ASSERT_TRUE(init_in(root.path(), "2026-03-07_18-05-09").ok());
  static_cast<void>(take_layer_file());  // the layer's file, taken and closed here
  EXPECT_EQ(log_layer(), nullptr);
}

// Each fatal end runs in a forked child (the "fast" death-test style, so that it sees the parent's temp
// folder): it writes its report to the log file and exits with 70.
class CrashLogFatal : public ::testing::Test {
 protected:
  // Runs `crash` in a child after opening the log there, and returns the log file's text.
  template <class Crash>
  std::string report_of(Crash crash, const char* stderr_pattern) {
    // Worked out in the parent, because the result of init stays in the child. The name is known
    // beforehand since the stamp is fixed and the temp folder starts empty.
    const fs::path path = root_.path() / "logs" / "tovranegame_2026-03-07_18-05-09.log";
    // Passes only if the child exits by itself with the fatal code and its stderr matches the
    // pattern.
    EXPECT_EXIT(
        {
          static_cast<void>(init_in(root_.path(), "2026-03-07_18-05-09"));  // the report checks the file
          banner("banner line");
          crash();
        },
        ::testing::ExitedWithCode(engine::FATAL_EXIT_CODE), stderr_pattern);
    return read_file(path);
  }

  TempDir root_;
};

TEST_F(CrashLogFatal, FatalErrorWritesTheReportThenThePreviousHookPrints) {
  const std::string text = report_of([] { engine::fatal("crash test"); }, "fatal error at .*\ncrash test");
  EXPECT_TRUE(text.starts_with("banner line\n\n===== PANIC =====\nfatal error at ")) << text;
  // The location names this file, so it is the place that called fatal, not the inside of the
  // engine.
  EXPECT_NE(text.find("crashlog_test.cpp:"), std::string::npos) << text;
  EXPECT_NE(text.find("\ncrash test\n===== BACKTRACE =====\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\n")) << text;
}

TEST_F(CrashLogFatal, FatalErrorOnAWorkerThreadIsReported) {
  const std::string text = report_of(
      [] {
        // The failure on the worker ends the whole process with the fatal code while the main
        // thread waits in join.
        std::thread worker([] { engine::fatal("worker failed"); });
        worker.join();
      },
      "worker failed");
  EXPECT_NE(text.find("\nworker failed\n===== BACKTRACE =====\n"), std::string::npos) << text;
}

// There is no message or source location here, so the report carries a fixed text instead.
TEST_F(CrashLogFatal, TerminateIsReported) {
  const std::string text = report_of([] { std::terminate(); }, "terminate called");
  EXPECT_NE(text.find("terminate called\n===== BACKTRACE =====\n"), std::string::npos) << text;
}

// Being killed by the signal would not count as ExitedWithCode, so the handler has to write the
// report and then exit with the fatal code itself. The text is pinned from the banner to the
// backtrace heading, so nothing may come between them.
TEST_F(CrashLogFatal, FatalSignalIsReportedInOneReport) {
  const std::string text = report_of([] { std::raise(SIGSEGV); }, "fatal signal 11 \\(SIGSEGV\\)");
  EXPECT_TRUE(text.starts_with(
      "banner line\n\n===== PANIC =====\nfatal signal 11 (SIGSEGV)\n===== BACKTRACE =====\n"))
      << text;
  EXPECT_TRUE(text.ends_with("\n")) << text;
}

}  // namespace
}  // namespace client::crashlog
