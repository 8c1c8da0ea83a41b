#pragma once
// The test server's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testserver {

inline constexpr std::string_view PROTOCOL_VERSION = "0.19.0";

struct ServerOptions {
  std::string bind = "127.0.0.1";
  uint16_t port = 25000;
  std::string version{PROTOCOL_VERSION};  // announced in ConnectOk
  std::optional<std::string> refuse;      // answer ConnectFail with this reason instead
  std::vector<std::string> admins;        // accounts that are administrators from their creation on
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
