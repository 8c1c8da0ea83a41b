/*
 * Flushes log, C++ and C output by hand, because `_Exit` skips destructors and `atexit` handlers.
 */
#include "engine/app/process_exit.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "engine/log/console.hpp"
#include "engine/log/layer.hpp"

namespace engine {

void exit_process(int code) {
  log::flush_console();
  log::flush_layers();
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace engine
