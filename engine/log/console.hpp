#pragma once

#include "engine/log/layer.hpp"

namespace engine::log {

// The console sink writes each event that passes the level filter to the error stream as one line,
// coloured only when that stream is a terminal and NO_COLOR is unset. On by default.
void set_console_output(bool on) noexcept;
bool console_output() noexcept;

namespace detail {
// Called by the event path for every event that passes the filter while the console is on.
void write_to_console(const Event& event, const SpanStack& spans);
}  // namespace detail

}  // namespace engine::log
