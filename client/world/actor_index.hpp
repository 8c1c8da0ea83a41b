#pragma once
// Which of one sync run's actors carries a key: a flat open-addressing table over keys borrowed from the
// actors' own components, built afresh for every run, so a frame costs no allocation per actor.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "client/world/entities.hpp"

namespace client {

class ActorIndex {
 public:
  static constexpr uint32_t NONE = std::numeric_limits<uint32_t>::max();

  // Room for `count` keys.
  explicit ActorIndex(std::size_t count);

  // Files `key`, which must outlive the index, under `item`. A key filed before is taken over by the new
  // item, and the item it had is returned; else NONE.
  uint32_t insert(const EntityId& key, uint32_t item);
  uint32_t find(const EntityId& key) const;

 private:
  struct Slot {
    const EntityId* key = nullptr;
    uint32_t item = NONE;
    uint32_t hash = 0;  // the low bits of the key's hash, to skip most unequal keys without comparing
  };

  // The slot holding `key`, or the empty slot where it belongs.
  std::size_t slot_for(const EntityId& key, std::size_t hash) const;

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

}  // namespace client
