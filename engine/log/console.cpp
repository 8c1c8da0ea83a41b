#include "engine/log/console.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "engine/log/format.hpp"

namespace engine::log::detail {

namespace {

bool colour_wanted() {
  static const bool wanted = isatty(STDERR_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr;
  return wanted;
}

}  // namespace

void write_to_console(const Event& event, const SpanStack& spans) {
  std::string line;
  line.reserve(160);
  append_event_line(line, event, spans, LineStyle{.time = true, .colour = colour_wanted()});
  line.push_back('\n');
  // One write per line keeps lines from several threads whole.
  static std::mutex stream;
  const std::lock_guard lock(stream);
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace engine::log::detail
