#pragma once

#include "engine/log/layer.hpp"

namespace engine::log {

// The console sink writes each event that passes the level filter to the error stream as one line,
// coloured only when that stream is a terminal and NO_COLOR is unset. On by default.
void set_console_output(bool on) noexcept;
bool console_output() noexcept;

// While a hold lives (on any thread; holds nest), console lines below warn gather in memory and reach the
// stream together when the last hold ends, when a warning or an error arrives (after the lines before it),
// when they fill the buffer, or on `flush_console`. A frame that logs thousands of lines then costs a few
// writes instead of one per line. Without a hold every line is written at once.
class ConsoleHold {
 public:
  ConsoleHold() noexcept;
  ~ConsoleHold();
  ConsoleHold(const ConsoleHold&) = delete;
  ConsoleHold& operator=(const ConsoleHold&) = delete;
};
// Writes whatever a hold kept back.
void flush_console();
// For a fatal-signal handler only: writes the held lines to the error stream with plain writes, taking no
// lock, so that the frame a crash cuts short still shows what it logged (a line being added by another
// thread at that moment may be left out).
void write_held_console_on_fatal_signal() noexcept;

namespace detail {
// Called by the event path for every event that passes the filter while the console is on.
void write_to_console(const Event& event, const SpanStack& spans);
}  // namespace detail

}  // namespace engine::log
