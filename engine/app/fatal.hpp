#pragma once

#include <functional>
#include <source_location>
#include <string_view>

namespace engine {

struct FatalError {
  std::string_view message;
  std::source_location location;
};

// Called first on the fatal path, on whatever thread failed. The crash log installs one that writes
// its report; whatever it does, the message is printed afterwards and the process ends.
using FatalHook = std::function<void(const FatalError&)>;

// Installs `hook` and returns the one installed before, so that a hook can pass the error on.
FatalHook set_fatal_hook(FatalHook hook);

// The exit code of every fatal end.
inline constexpr int FATAL_EXIT_CODE = 70;

// Ends the process: runs the hook, prints "fatal error at file:line:column\nmessage" to the error stream,
// flushes the standard streams and exits with `FATAL_EXIT_CODE`. A fatal error raised by the hook itself
// skips the hook; one raised on another thread meanwhile waits for the first to end the process.
[[noreturn]] void fatal(std::string_view message,
                        std::source_location location = std::source_location::current());

}  // namespace engine
