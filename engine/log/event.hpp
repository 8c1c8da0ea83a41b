/*
 * The calls that code uses to log. The plain forms take a finished message and optional fields,
 * while the formatting forms build the message from a format string and carry no fields. Both
 * kinds end in `event`, which checks the level, stamps the time and hands the result to the
 * console and the layers.
 */
#pragma once

#include <fmt/format.h>

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "engine/log/field.hpp"
#include "engine/log/level.hpp"

namespace engine::log {

// Events below this level are dropped before anything is formatted. Info by default.
void set_level(Level level) noexcept;
// Reads the current threshold without a lock; a change from another thread gives no ordering with
// other memory.
Level level() noexcept;

// True when an event of this level would reach the console or a layer.
bool enabled(Level level) noexcept;

// Delivers on the calling thread, console first and then the layers. The target, message and
// fields are views that need to stay valid just until it returns. Called from inside a layer's
// event callback, it reaches the console alone.
void event(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields = {});

// The level wrappers add nothing but the level; filtering is left to `event`.
inline void trace(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  event(Level::Trace, target, message, fields);
}
inline void debug(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  event(Level::Debug, target, message, fields);
}
inline void info(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  event(Level::Info, target, message, fields);
}
inline void warn(std::string_view target, std::string_view message,
                 std::initializer_list<Field> fields = {}) {
  event(Level::Warn, target, message, fields);
}
inline void error(std::string_view target, std::string_view message,
                  std::initializer_list<Field> fields = {}) {
  event(Level::Error, target, message, fields);
}

// The formatting forms: the message is formatted only when the event will be seen.
template <class... Args>
void eventf(Level level, std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  // Skips the formatting, but the caller has already evaluated the arguments, so costly ones are
  // still paid for.
  if (!enabled(level)) return;
  // On the stack: a short message needs no heap.
  fmt::memory_buffer message;
  fmt::format_to(std::back_inserter(message), format, std::forward<Args>(args)...);
  // The view points into the local buffer, which outlives this call. The level is checked again
  // inside, so an event can still be dropped if the threshold rises in between.
  event(level, target, std::string_view(message.data(), message.size()));
}
// The format string is checked against the argument types at compile time, here and in the
// wrappers below.
template <class... Args>
void tracef(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  eventf(Level::Trace, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void debugf(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  eventf(Level::Debug, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void infof(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  eventf(Level::Info, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void warnf(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  eventf(Level::Warn, target, format, std::forward<Args>(args)...);
}
template <class... Args>
void errorf(std::string_view target, fmt::format_string<Args...> format, Args&&... args) {
  eventf(Level::Error, target, format, std::forward<Args>(args)...);
}

}  // namespace engine::log
