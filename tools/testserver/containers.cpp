#include "tools/testserver/containers.hpp"

#include <algorithm>
#include <string>

#include "tools/testserver/coins.hpp"

namespace testserver {

bool move_stack(shared::Inventory& from, uint64_t index, int32_t amount, shared::Inventory& to) {
  if (amount < 0 || index >= from.slots.size() || !from.slots[index]) return false;
  const shared::ItemStack& stack = *from.slots[index];
  const int32_t moved = amount == 0 ? stack.amount : std::min(amount, stack.amount);
  if (!to.has_space_for(stack.name, moved)) return false;
  const std::string name = stack.name;
  from.remove_from_slot(index, moved);
  static_cast<void>(to.add_item(name, moved));  // room was checked above
  return true;
}

bool move_coins(int64_t& from, int64_t amount, int64_t& to) {
  const int64_t moved = std::min(amount, std::max<int64_t>(from, 0));
  if (moved <= 0) return false;
  from -= moved;
  to = add_coins(to, moved);
  return true;
}

}  // namespace testserver
