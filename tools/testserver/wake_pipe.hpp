#pragma once
// A pipe whose read end wakes the server's poll(2) from another thread.

#include <optional>

#include "shared/net/socket.hpp"

namespace testserver {

struct WakePipe {
  shared::net::Descriptor read_end;
  shared::net::Descriptor write_end;

  static std::optional<WakePipe> make();
  void wake() const;
  void drain() const;
};

}  // namespace testserver
