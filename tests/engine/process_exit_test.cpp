/*
 * Checks that exit_process delivers output still held in buffers before the process ends. A forked
 * child writes one line each through a log layer, printf and cout, all of which may still be in
 * memory, then exits with code 7. The parent waits for it and looks for the three lines in the
 * files the child left.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/app/process_exit.hpp"
#include "engine/log/event.hpp"
#include "engine/log/format.hpp"
#include "engine/log/layer.hpp"

namespace engine {
namespace {

// Keeps its lines until it is flushed, as a layer with a write buffer does.
class BufferedFileLayer final : public log::Layer {
 public:
  explicit BufferedFileLayer(std::filesystem::path path) : path_(std::move(path)) {}
  void on_event(const log::Event& event, const log::SpanStack& spans) override {
    log::append_event_line(held_, event, spans, log::LineStyle{.time = false});
    held_.push_back('\n');
  }
  // Appending and then clearing means a second flush neither overwrites nor repeats earlier lines.
  void flush() override {
    std::ofstream(path_, std::ios::app) << held_;
    held_.clear();
  }

 private:
  std::filesystem::path path_;
  std::string held_;
};

std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ProcessExit, TheLinesWrittenJustBeforeArrive) {
  // The process id keeps runs going on at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tovrane-exit-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path log_file = folder / "log.txt";
  const std::filesystem::path out_file = folder / "stdout.txt";

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A file as standard output is fully buffered: without a flush the line would be lost.
    if (!std::freopen(out_file.c_str(), "w", stdout)) std::_Exit(90);
    log::add_layer(std::make_shared<BufferedFileLayer>(log_file));
    std::printf("printed before the exit\n");
    std::cout << "streamed before the exit\n";
    log::info("exit_test", "logged before the exit");
    // The held log line can reach its file just through flush, as the layer writes nowhere else.
    exit_process(7);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning just for a normal exit, so this is checked first.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_NE(read_all(log_file).find("logged before the exit"), std::string::npos);
  const std::string out = read_all(out_file);
  EXPECT_NE(out.find("printed before the exit"), std::string::npos);
  EXPECT_NE(out.find("streamed before the exit"), std::string::npos);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
