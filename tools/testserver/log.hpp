#pragma once
// One line per event on standard error. Callers never pass a password or other secret.

#include <cstdio>
#include <string>

#include <fmt/format.h>

namespace testserver {

void write_log_line(const std::string& line);

template <class... Args>
void log_line(fmt::format_string<Args...> format, Args&&... args) {
  write_log_line(fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace testserver
