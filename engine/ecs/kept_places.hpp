#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// Places kept from pools (see `ComponentPool::layout`) hold while the layouts they were found under do.
// A keeper stamps each entry with its epoch, moves the epoch on when a layout it reads changes, and finds
// an entry of another epoch again. After four billion moves the count wraps: then every entry is
// forgotten, so that an old one cannot pass for a current one.
template <class Entry>
void next_epoch(uint32_t& epoch, std::vector<Entry>& entries) {
  if (++epoch != 0) return;
  entries.assign(entries.size(), Entry{});
  epoch = 1;
}

}  // namespace engine
