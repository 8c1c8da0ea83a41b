#pragma once
// The test server's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/net/protocol.hpp"

namespace testserver {

struct ServerOptions {
  std::string bind = "127.0.0.1";
  uint16_t port = shared::net::DEFAULT_PORT;
  std::string version{shared::net::PROTOCOL_VERSION};  // announced in ConnectOk
  std::optional<std::string> refuse;                   // answer ConnectFail with this reason instead
  std::vector<std::string> admins;  // accounts that are administrators from their creation on
  uint32_t max_characters = 3;
  std::optional<std::string> script_path;
  uint64_t seed = 0;                   // of the world's random numbers
  std::optional<std::string> fixture;  // a prepared scene, see fixtures.hpp
};

struct CommandLine {
  std::optional<ServerOptions> options;  // none when the program should stop at once
  std::string message;                   // the help text, or why the arguments were refused
  bool failed = false;
};

CommandLine parse_command_line(const std::vector<std::string_view>& arguments);

std::string help_text();

}  // namespace testserver
