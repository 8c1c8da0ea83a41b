#pragma once
// The test server as a child process on a port of its own choosing, for tests that run the client against it.

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "subprocess.hpp"

namespace client {

#ifdef TOVRANE_TESTSERVER_BINARY
struct TestServerProcess {
  // Further options follow "--port 0" on the command line. With `with_log` the server's log lines (one per
  // request it reads, among others) come through `process.read_line` too, after the listening line.
  explicit TestServerProcess(std::vector<std::string> options = {}, bool with_log = false)
      : process(command(std::move(options)), {}, std::filesystem::current_path(), with_log) {}

  static std::vector<std::string> command(std::vector<std::string> options) {
    options.insert(options.begin(), {TOVRANE_TESTSERVER_BINARY, "--port", "0"});
    return options;
  }

  Subprocess process;
  std::string address;  // "127.0.0.1:PORT" once `listening()` said yes

  // Reads up to the server's line "listening on HOST:PORT", passing over log lines.
  bool listening() {
    const std::string prefix = "listening on ";
    auto line = process.read_line();
    while (line && line->rfind(LOG_PREFIX, 0) == 0)
      line = process.read_line();
    if (!line || line->rfind(prefix, 0) != 0) return false;
    address = line->substr(prefix.size());
    return true;
  }

  static constexpr const char* LOG_PREFIX = "[testserver] ";

  ~TestServerProcess() {
    process.terminate();
    process.wait(std::chrono::seconds(5));
  }
};
#endif

}  // namespace client
