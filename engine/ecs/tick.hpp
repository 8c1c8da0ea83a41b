#pragma once

#include <cstdint>

namespace engine {

// The world's change counter. It rises before every system run and before every command flush, and is
// wide enough never to wrap, so "changed since I last ran" is a plain comparison.
using Tick = uint64_t;

struct ChangeTicks {
  Tick added = 0;
  Tick changed = 0;
};

// What a running system compares against: everything stamped after `last_run` is news to it.
struct SystemTicks {
  Tick last_run = 0;
  Tick this_run = 0;

  constexpr bool is_new(Tick stamp) const { return stamp > last_run; }
};

}  // namespace engine
