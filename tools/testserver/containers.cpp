/*
 * Both moves check the request first, then take from one holder and add to the other.
 */
#include "tools/testserver/containers.hpp"

#include <algorithm>
#include <string>

#include "tools/testserver/coins.hpp"

namespace testserver {

shared::Result<> move_stack(shared::Inventory& from, uint64_t index, int32_t amount, shared::Inventory& to) {
  if (amount < 0) return shared::Failure{"a negative amount"};
  if (index >= from.slots.size() || !from.slots[index]) return shared::Failure{"nothing in that slot"};
  const shared::ItemStack& stack = *from.slots[index];
  // From a stack of 12, an amount of 0 moves 12, 5 moves 5 and 50 moves 12.
  const int32_t moved = amount == 0 ? stack.amount : std::min(amount, stack.amount);
  if (!to.has_space_for(stack.name, moved)) return shared::Failure{"no room for the stack"};
  // The name is copied because stack refers into the slot that the removal may empty.
  const std::string name = stack.name;
  from.remove_from_slot(index, moved);
  return to.add_item(name, moved).ok() ? shared::Result<>{} : shared::Failure{"no room for the stack"};
}

shared::Result<> move_coins(int64_t& from, int64_t amount, int64_t& to) {
  // A holder below zero counts as having nothing to give.
  const int64_t moved = std::min(amount, std::max<int64_t>(from, 0));
  if (moved <= 0) return shared::Failure{"no copper to move"};
  from -= moved;
  to = add_coins(to, moved);
  return {};
}

}  // namespace testserver
