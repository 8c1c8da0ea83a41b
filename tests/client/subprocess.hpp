#pragma once
// Starts a program of the build as a child process with a changed environment and working directory,
// reads its standard output line by line and waits for its end with a time-out.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace client {

class Subprocess {
 public:
  // `env` sets variables (a none value removes one); everything else is inherited. With `merge_stderr` the
  // standard error stream is read as part of standard output.
  Subprocess(const std::vector<std::string>& argv,
             const std::map<std::string, std::optional<std::string>>& env,
             const std::filesystem::path& work_dir = std::filesystem::current_path(),
             bool merge_stderr = false) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string line(*entry);
      const std::string name = line.substr(0, line.find('='));
      if (!env.contains(name)) environment.push_back(line);
    }
    for (const auto& [name, value] : env) {
      if (value) environment.push_back(name + "=" + *value);
    }
    std::vector<char*> env_pointers;
    for (auto& line : environment)
      env_pointers.push_back(line.data());
    env_pointers.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> arg_pointers;
    for (auto& arg : args)
      arg_pointers.push_back(arg.data());
    arg_pointers.push_back(nullptr);
    const std::string dir = work_dir.string();

    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipe_fds[1], STDOUT_FILENO);
      if (merge_stderr) ::dup2(pipe_fds[1], STDERR_FILENO);
      ::close(pipe_fds[0]);
      ::close(pipe_fds[1]);
      if (::chdir(dir.c_str()) != 0) ::_exit(127);
      ::execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    stdout_ = pipe_fds[0];
  }
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;
  ~Subprocess() {
    if (pid_ > 0 && !exit_code_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) ::close(stdout_);
  }

  bool started() const { return pid_ > 0; }

  // The next line of standard output, without its line break; none at the end or after the time-out.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      if (const auto end = pending_.find('\n'); end != std::string::npos) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd fd{stdout_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char piece[4096];
      const ssize_t n = ::read(stdout_, piece, sizeof(piece));
      if (n <= 0) return std::nullopt;
      pending_.append(piece, static_cast<size_t>(n));
    }
  }

  // The exit code, or 128 + the signal that ended it; none when it still runs after the time-out.
  std::optional<int> wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exit_code_ && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exit_code_;
  }

  void terminate() {
    if (pid_ > 0 && !exit_code_) ::kill(pid_, SIGTERM);
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::string pending_;
  std::optional<int> exit_code_;
};

}  // namespace client
