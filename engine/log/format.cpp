/*
 * Builds one log line by appending to the caller's string: time, level, open spans, target,
 * message and then fields. The style switches the time and the colours on or off without changing
 * the rest of the text. No newline is added, and the string is not cleared first. The finished
 * calendar part of the time is cached per thread.
 */
#include "engine/log/format.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <iterator>

namespace engine::log {

namespace {

std::string_view level_colour(Level level) {
  switch (level) {
    case Level::Trace:
      return "\x1b[35m";
    case Level::Debug:
      return "\x1b[34m";
    case Level::Info:
      return "\x1b[32m";
    case Level::Warn:
      return "\x1b[33m";
    case Level::Error:
      return "\x1b[31m";
  }
  // Reached just for a value outside the enumeration, which then prints without a colour.
  return "";
}

// Level names are padded on the left to this width so that the text after them lines up.
constexpr std::size_t LEVEL_WIDTH = 5;
constexpr std::string_view DIM = "\x1b[2m";
constexpr std::string_view BOLD = "\x1b[1m";
constexpr std::string_view RESET = "\x1b[0m";

// With `leading_blank` each field follows a space, as after a message; without it, spaces stand
// just between fields, as inside a span's braces.
void append_fields(std::string& out, std::span<const Field> fields, bool leading_blank) {
  bool first = true;
  for (const Field& field : fields) {
    if (leading_blank || !first) out.push_back(' ');
    first = false;
    out += field.key;
    out.push_back('=');
    append_value(out, field.value);
  }
}

}  // namespace

void append_utc_time(std::string& out, std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
  auto seconds = micros / 1'000'000;
  auto fraction = micros % 1'000'000;
  // Division rounds toward zero, so times before 1970 need a borrow: -1 microsecond gives second 0
  // and fraction -1, which becomes second -1 and fraction 999999, printed as 23:59:59.999999.
  if (fraction < 0) {
    fraction += 1'000'000;
    seconds -= 1;
  }
  // The calendar part changes once a second, while a busy frame logs thousands of lines within one.
  thread_local int64_t cached_second = INT64_MIN;
  thread_local std::string cached_stamp;
  if (seconds != cached_second) {
    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // A year that does not fit the calendar structure fails here. The fixed stamp keeps the line's
    // shape, and the cache stays as it was.
    if (!gmtime_r(&whole, &utc)) {
      out += "0000-00-00T00:00:00.000000Z";
      return;
    }
    cached_stamp.clear();
    fmt::format_to(std::back_inserter(cached_stamp), "{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.",
                   utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    // Set after the stamp is built, so the two agree.
    cached_second = seconds;
  }
  out += cached_stamp;
  char digits[6];
  // Fills from the right to keep leading zeros: 4205 becomes 004205.
  for (int i = 5; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  out.append(digits, sizeof digits);
  out.push_back('Z');
}

void append_event_line(std::string& out, const Event& event, const SpanStack& spans, const LineStyle& style) {
  if (style.time) {
    if (style.colour) out += DIM;
    append_utc_time(out, event.time);
    if (style.colour) out += RESET;
    out.push_back(' ');
  }
  if (style.colour) out += level_colour(event.level);
  const std::string_view level = level_name(event.level);
  // The sizes are unsigned, so `min` stops a longer name from wrapping the subtraction into a huge
  // count. A four-letter name gets one space.
  out.append(LEVEL_WIDTH - std::min(level.size(), LEVEL_WIDTH), ' ');
  out += level;
  if (style.colour) out += RESET;
  out.push_back(' ');

  if (!spans.empty()) {
    // Outer spans come first, each closed by a colon: a span `frame` with field n=3 around a span
    // `load` gives "frame{n=3}:load: ".
    spans.outermost_first([&](const SpanRecord& span) {
      if (style.colour) out += BOLD;
      out += span.name;
      if (style.colour) out += RESET;
      if (!span.fields.empty()) {
        out.push_back('{');
        append_fields(out, span.fields, false);
        out.push_back('}');
      }
      out.push_back(':');
    });
    out.push_back(' ');
  }

  if (style.colour) out += DIM;
  out += event.target;
  out += ":";
  if (style.colour) out += RESET;
  out.push_back(' ');
  // The message goes in unescaped, unlike text field values, so a newline in it splits the line.
  out += event.message;
  append_fields(out, event.fields, true);
}

}  // namespace engine::log
