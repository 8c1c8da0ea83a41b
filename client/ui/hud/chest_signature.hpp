#pragma once
// One number that changes whenever the shared trade chest's contents change, so that its window redraws only
// then. It reads each slot's item name and amount (or an empty-slot mark) and the coins; stack size and type
// text are left out, as they follow from the name.

#include <cstdint>
#include <optional>

#include "shared/snapshot.hpp"

namespace client {

// SipHash-1-3 with an all-zero key over, per slot in order, the byte 0x00 for an empty slot or the name's
// bytes, 0xFF and the amount (4 bytes, little-endian); then the coins (8 bytes, little-endian). No chest is
// the empty message. The message is fed as it is walked, never built.
uint64_t chest_signature(const std::optional<shared::ChestSnapshot>& chest);

}  // namespace client
