#pragma once

#include <chrono>
#include <string>

#include "engine/log/layer.hpp"

namespace engine::log {

struct LineStyle {
  bool time = true;
  bool colour = false;
};

// One event as a line without its line break:
//   2026-03-07T17:05:09.123456Z  INFO system{name=a::b}: target: message key=value
// time (RFC 3339, UTC, microseconds), the level right-aligned to five, the open spans outermost
// first (each with its fields and a colon), the target, the message and the event's fields.
void append_event_line(std::string& out, const Event& event, const SpanStack& spans, const LineStyle& style);

// RFC 3339 in UTC with six fractional digits and "Z".
void append_utc_time(std::string& out, std::chrono::system_clock::time_point time);

}  // namespace engine::log
