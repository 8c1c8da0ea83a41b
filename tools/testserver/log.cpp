#include "tools/testserver/log.hpp"

namespace testserver {

void write_log_line(const std::string& line) {
  // One write per line, so that lines of parallel servers sharing a terminal do not interleave.
  const std::string text = "[testserver] " + line + "\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace testserver
