#include "engine/log/console.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// One write per call keeps lines from several threads whole. The held lines sit in a buffer that never
// moves, so that a dying process can still hand them on from its signal handler.
struct Console {
  std::mutex mutex;
  std::array<char, HELD_BYTES_LIMIT> held{};
  std::atomic<std::size_t> used{0};
  int holds = 0;

  // A process that ends while a frame runs still hands on what the frame logged.
  ~Console() { write_held(); }

  void write_held() {
    const std::size_t size = used.load(std::memory_order_relaxed);
    if (size == 0) return;
    std::fwrite(held.data(), 1, size, stderr);
    used.store(0, std::memory_order_release);
  }

  void hold(std::string_view line) {
    if (used.load(std::memory_order_relaxed) + line.size() > held.size()) write_held();
    if (line.size() > held.size()) {
      std::fwrite(line.data(), 1, line.size(), stderr);
      return;
    }
    const std::size_t size = used.load(std::memory_order_relaxed);
    std::memcpy(held.data() + size, line.data(), line.size());
    used.store(size + line.size(), std::memory_order_release);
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

void write_held_console_on_fatal_signal() noexcept {
  const Console& out = console();
  const std::size_t size = out.used.load(std::memory_order_acquire);
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = ::write(STDERR_FILENO, out.held.data() + written, size - written);
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

namespace detail {

void write_to_console(const Event& event, const SpanStack& spans) {
  thread_local std::string line;
  line.clear();
  append_event_line(line, event, spans, LineStyle{.time = true, .colour = colour_wanted()});
  line.push_back('\n');
  Console& out = console();
  const std::lock_guard lock(out.mutex);
  if (out.holds == 0 && out.used.load(std::memory_order_relaxed) == 0) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    return;
  }
  out.hold(line);
  if (out.holds == 0 || event.level >= Level::Warn) out.write_held();
}

}  // namespace detail

}  // namespace engine::log
