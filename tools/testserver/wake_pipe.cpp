/*
 * A nonblocking pipe: wake() puts one byte in and drain() empties it, so several wakes before a
 * drain count as one.
 */
#include "tools/testserver/wake_pipe.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace testserver {

std::optional<WakePipe> WakePipe::make() {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return std::nullopt;
  return WakePipe{shared::net::Descriptor(ends[0]), shared::net::Descriptor(ends[1])};
}

void WakePipe::wake() const {
  const char byte = 1;
  [[maybe_unused]] const auto written = ::write(write_end.get(), &byte, 1);
}

void WakePipe::drain() const {
  char scratch[64];
  // Nonblocking reads end this loop once the pipe is empty.
  while (::read(read_end.get(), scratch, sizeof scratch) > 0) {
  }
}

}  // namespace testserver
