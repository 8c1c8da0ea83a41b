#pragma once
// The test server as a child process on a port of its own choosing, for tests that run the client against it.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "subprocess.hpp"

namespace client {

#ifdef TOVRANE_TESTSERVER_BINARY
struct TestServerProcess {
  // Further options follow "--port 0" on the command line.
  explicit TestServerProcess(std::vector<std::string> options = {})
      : process(command(std::move(options)), {}) {}

  static std::vector<std::string> command(std::vector<std::string> options) {
    options.insert(options.begin(), {TOVRANE_TESTSERVER_BINARY, "--port", "0"});
    return options;
  }

  Subprocess process;
  std::string address;  // "127.0.0.1:PORT" once `listening()` said yes

  // Reads the server's first line, "listening on HOST:PORT".
  bool listening() {
    const auto line = process.read_line();
    const std::string prefix = "listening on ";
    if (!line || line->rfind(prefix, 0) != 0) return false;
    address = line->substr(prefix.size());
    return true;
  }

  ~TestServerProcess() {
    process.terminate();
    process.wait(std::chrono::seconds(5));
  }
};
#endif

}  // namespace client
