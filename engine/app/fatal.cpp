/*
 * Reports an unrecoverable error and ends the process. The first thread to fail claims a
 * process-wide flag, runs the installed hook and prints the message; a thread-local flag lets that
 * thread fail again inside the hook without waiting on itself.
 */
#include "engine/app/fatal.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/app/process_exit.hpp"

namespace engine {
namespace {

// Built on first use, so a hook can be installed during static initialisation.
std::mutex& hook_lock() {
  static std::mutex lock;
  return lock;
}

FatalHook& installed_hook() {
  static FatalHook hook;
  return hook;
}

std::atomic<bool> in_fatal{false};
thread_local bool this_thread_in_fatal = false;

}  // namespace

FatalHook set_fatal_hook(FatalHook hook) {
  const std::lock_guard guard(hook_lock());
  return std::exchange(installed_hook(), std::move(hook));
}

void fatal(std::string_view message, std::source_location location) {
  const FatalError error{message, location};
  if (!this_thread_in_fatal && in_fatal.exchange(true)) {
    // Another thread is already writing its report and will end the process; ending it from here could cut
    // that report short.
    for (;;)
      std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (!this_thread_in_fatal) {
    this_thread_in_fatal = true;
    FatalHook hook;
    {
      // The hook is copied here and called after unlocking; otherwise a hook calling
      // `set_fatal_hook` would lock this non-recursive mutex twice.
      const std::lock_guard guard(hook_lock());
      hook = installed_hook();
    }
    if (hook) hook(error);
  }
  std::fprintf(stderr, "fatal error at %s:%u:%u\n%.*s\n", location.file_name(),
               static_cast<unsigned>(location.line()), static_cast<unsigned>(location.column()),
               static_cast<int>(message.size()), message.data());
  exit_process(FATAL_EXIT_CODE);
}

}  // namespace engine
