/*
 * Maps each level to a fixed name; a value cast from outside the enumerators falls through to "?".
 */
#include "engine/log/level.hpp"

namespace engine::log {

std::string_view level_name(Level level) noexcept {
  switch (level) {
    case Level::Trace:
      return "TRACE";
    case Level::Debug:
      return "DEBUG";
    case Level::Info:
      return "INFO";
    case Level::Warn:
      return "WARN";
    case Level::Error:
      return "ERROR";
  }
  return "?";
}

}  // namespace engine::log
