#include "engine/log/console.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/log/format.hpp"

namespace engine::log {

namespace {

// Past this many held bytes the lines go out even while held, so a long frame's log stays bounded.
constexpr std::size_t HELD_BYTES_LIMIT = 64 * 1024;

bool colour_wanted() {
  static const bool wanted = isatty(STDERR_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
  return wanted;
}

// One write per call keeps lines from several threads whole.
struct Console {
  std::mutex mutex;
  std::string held;
  int holds = 0;

  // A process that ends while a frame runs still hands on what the frame logged.
  ~Console() { write_held(); }

  void write_held() {
    if (held.empty()) return;
    std::fwrite(held.data(), 1, held.size(), stderr);
    held.clear();
  }
};

Console& console() {
  static Console instance;
  return instance;
}

}  // namespace

ConsoleHold::ConsoleHold() noexcept {
  Console& out = console();
  const std::lock_guard lock(out.mutex);
  ++out.holds;
}

ConsoleHold::~ConsoleHold() {
  Console& out = console();
  const std::lock_guard lock(out.mutex);
  if (--out.holds == 0) out.write_held();
}

void flush_console() {
  Console& out = console();
  const std::lock_guard lock(out.mutex);
  out.write_held();
}

namespace detail {

void write_to_console(const Event& event, const SpanStack& spans) {
  thread_local std::string line;
  line.clear();
  append_event_line(line, event, spans, LineStyle{.time = true, .colour = colour_wanted()});
  line.push_back('\n');
  Console& out = console();
  const std::lock_guard lock(out.mutex);
  if (out.holds == 0 && out.held.empty()) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    return;
  }
  out.held += line;
  if (out.holds == 0 || event.level >= Level::Warn || out.held.size() >= HELD_BYTES_LIMIT) out.write_held();
}

}  // namespace detail

}  // namespace engine::log
