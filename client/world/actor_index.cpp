/*
 * Maps entity keys to item numbers by probing forward from a key's home slot to the key itself or
 * to the first empty slot.
 */
#include "client/world/actor_index.hpp"

#include <bit>

namespace client {

ActorIndex::ActorIndex(std::size_t count) {
  // At most half full, so that probes stay short.
  const std::size_t size = std::bit_ceil(count * 2 < 16 ? std::size_t{16} : count * 2);
  // A power-of-two size lets the mask replace a modulo: 20 keys ask for 40 slots and get 64.
  slots_.resize(size);
  mask_ = size - 1;
}

std::size_t ActorIndex::slot_for(const EntityId& key, std::size_t hash) const {
  const auto low = static_cast<uint32_t>(hash);
  std::size_t at = hash & mask_;
  // The walk relies on an empty slot remaining, as the table never grows.
  while (slots_[at].key && (slots_[at].hash != low || *slots_[at].key != key))
    at = (at + 1) & mask_;
  return at;
}

uint32_t ActorIndex::insert(const EntityId& key, uint32_t item) {
  const std::size_t hash = EntityIdHash{}(key);
  Slot& slot = slots_[slot_for(key, hash)];
  const uint32_t before = slot.key ? slot.item : NONE;
  slot = {&key, item, static_cast<uint32_t>(hash)};
  return before;
}

uint32_t ActorIndex::find(const EntityId& key) const {
  const Slot& slot = slots_[slot_for(key, EntityIdHash{}(key))];
  return slot.key ? slot.item : NONE;
}

}  // namespace client
