// tovrane-testserver: a game-server peer for tests and local play (see --help).

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "tools/testserver/log.hpp"
#include "tools/testserver/options.hpp"
#include "tools/testserver/script.hpp"
#include "tools/testserver/server.hpp"

namespace {

// Not null just while run() is active, which is what on_signal() relies on before it calls stop().
testserver::Server* running_server = nullptr;

void on_signal(int) {
  // stop() only stores a flag and writes one byte to a pipe, both safe in a signal handler.
  if (running_server != nullptr) running_server->stop();
}

// Binary mode keeps line endings as they are. An empty file gives an empty string, not nullopt,
// which stands for a file that cannot be opened.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const testserver::CommandLine command_line = testserver::parse_command_line(arguments);
  // The help goes to standard output with exit code 0, a refusal to standard error with 2. The
  // help text ends in its own newline, so only a refusal gets one added.
  if (!command_line.options) {
    std::fputs(command_line.message.c_str(), command_line.failed ? stderr : stdout);
    if (command_line.failed) std::fputc('\n', stderr);
    return command_line.failed ? 2 : 0;
  }
  const testserver::ServerOptions& options = *command_line.options;

  std::optional<testserver::Script> script;
  if (options.script_path) {
    const std::optional<std::string> text = read_file(*options.script_path);
    if (!text) {
      std::fprintf(stderr, "cannot read the script %s\n", options.script_path->c_str());
      return 2;
    }
    testserver::ScriptParse parsed = testserver::parse_script(*text);
    if (!parsed.error.empty()) {
      std::fprintf(stderr, "%s: %s\n", options.script_path->c_str(), parsed.error.c_str());
      return 2;
    }
    script = std::move(parsed.script);
  }

  testserver::Server::Start started = testserver::Server::start(options, std::move(script));
  if (!started.server) {
    std::fprintf(stderr, "cannot listen on %s:%u: %s\n", options.bind.c_str(), options.port,
                 started.error.c_str());
    return 1;
  }
  testserver::Server& server = *started.server;
  // The port comes from the server, since options.port may be 0. Without the flush, a parent
  // process reading this line through a pipe would wait, as piped output is buffered in blocks.
  std::printf("listening on %s:%u\n", server.address().c_str(), server.port());
  std::fflush(stdout);
  testserver::log_line("listening on {}:{}{}", server.address(), server.port(),
                       options.script_path ? " (scripted)" : "");

  // Set before the handlers are installed, so that an early signal already finds the server. With
  // SIGPIPE ignored, writing to a connection the client has closed returns an error instead of
  // ending the process.
  running_server = &server;
  signal(SIGPIPE, SIG_IGN);
  signal(SIGINT, on_signal);
  signal(SIGTERM, on_signal);
  server.run();
  running_server = nullptr;
  testserver::log_line("stopped");
  return 0;
}
