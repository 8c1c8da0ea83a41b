#pragma once
// The requests a test server read, counted by kind from its log lines ("#7 Move").

#include <chrono>
#include <map>
#include <string>

#include "test_server_process.hpp"

namespace client {

#ifdef TOVRANE_TESTSERVER_BINARY

struct RequestLog {
  TestServerProcess& server;
  std::map<std::string, int> seen;

  // Reads the lines already written, and those that follow within `quiet` of each other.
  void drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(20)) {
    while (const auto line = server.process.read_line(quiet)) {
      const std::string prefix = TestServerProcess::LOG_PREFIX;
      if (line->rfind(prefix + "#", 0) != 0) continue;
      const auto gap = line->find(' ', prefix.size());
      if (gap == std::string::npos) continue;
      const std::string rest = line->substr(gap + 1);
      if (rest.find(' ') == std::string::npos) ++seen[rest];
    }
  }
  int count(const std::string& kind) {
    drain();
    return seen[kind];
  }
  // Waits until the server has read `n` requests of `kind`; what follows soon after is counted as well.
  int await(const std::string& kind, int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (seen[kind] < n && std::chrono::steady_clock::now() < deadline)
      drain(std::chrono::milliseconds(100));
    return count(kind);
  }
};

#endif

}  // namespace client
