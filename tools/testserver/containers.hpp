#pragma once
// Moving stacks and copper between two holders, whole or not at all. The trade chest and the house chests
// both move their contents this way.

#include <cstdint>

#include "shared/inventory.hpp"
#include "shared/result.hpp"

namespace testserver {

// Moves `amount` of the stack in `index` of `from` into `to` (0 or more than the stack: all of it). Fails,
// with nothing changed, for an empty or missing slot, a negative amount or a stack that does not fit.
shared::Result<> move_stack(shared::Inventory& from, uint64_t index, int32_t amount, shared::Inventory& to);

// Moves up to `amount` copper (what there is, when less); fails with nothing changed for a negative amount
// or when nothing would move.
shared::Result<> move_coins(int64_t& from, int64_t amount, int64_t& to);

}  // namespace testserver
