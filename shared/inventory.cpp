/*
 * Adds, counts, removes and moves item stacks held in a row of optional slots, where an empty
 * optional is a free slot. Adding and removing walk the slots with a running remainder, and what
 * is left at the end becomes the amount in the error. Stack limits come from the catalogue when
 * adding by name, but from the source stack when moving between slots. A stack drained to zero is
 * reset, which frees its slot.
 */
#include "shared/inventory.hpp"

#include <algorithm>
#include <limits>

#include "shared/items.hpp"

namespace shared {

std::optional<ItemStack> ItemStack::make(std::string_view name, int32_t amount) {
  const ItemDef* item = item_by_name(name);
  if (item == nullptr) return std::nullopt;
  return ItemStack{std::string(name), amount, item->stack_size, std::string(item_type_text(item->item_type))};
}

Inventory Inventory::make(uint64_t slot_count, uint64_t row_length) {
  Inventory inventory;
  inventory.slots.resize(slot_count);
  inventory.row_length = row_length;
  return inventory;
}

Result<std::monostate, InventoryError> Inventory::add_item(std::string_view name, int32_t amount) {
  // Checked before the lookup, so a zero or negative amount succeeds even for an unknown name.
  if (amount <= 0) return {};
  const ItemDef* item = item_by_name(name);
  if (item == nullptr) return InventoryError{InventoryError::Kind::UnknownItem, std::string(name), 0};
  const int32_t stack_size = item->stack_size;
  int32_t remaining = amount;

  // With a stack limit of 100, adding 130 beside a stack of 90 puts 10 there, then 100 and 20 into
  // two empty slots; with one empty slot the call ends in NoSpace for 20.
  for (auto& slot : slots) {
    if (!slot || slot->name != name || slot->amount >= stack_size) continue;
    const int32_t moved = std::min(stack_size - slot->amount, remaining);
    slot->amount += moved;
    remaining -= moved;
    if (remaining == 0) return {};
  }
  for (auto& slot : slots) {
    if (slot) continue;
    const int32_t placed = std::min(stack_size, remaining);
    slot = ItemStack{std::string(name), placed, stack_size, std::string(item_type_text(item->item_type))};
    remaining -= placed;
    if (remaining == 0) return {};
  }
  return InventoryError{InventoryError::Kind::NoSpace, std::string(name), remaining};
}

int32_t Inventory::count_item(std::string_view name) const {
  // Summed wide and saturated: a corrupt record must not wrap to a negative count.
  int64_t total = 0;
  for (const auto& slot : slots) {
    if (slot && slot->name == name) total += slot->amount;
  }
  return static_cast<int32_t>(
      std::clamp<int64_t>(total, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

Result<std::monostate, InventoryError> Inventory::remove_item(std::string_view name, int32_t amount) {
  if (amount <= 0) return {};
  int32_t remaining = amount;
  for (auto& slot : slots) {
    if (!slot || slot->name != name) continue;
    // Strictly greater, so an exact match falls through to the reset and leaves no stack of zero.
    // Removing 7 from stacks of 5 and 8 empties the first and leaves 6 in the second.
    if (slot->amount > remaining) {
      slot->amount -= remaining;
      return {};
    }
    remaining -= slot->amount;
    slot.reset();
    if (remaining == 0) return {};
  }
  return InventoryError{InventoryError::Kind::TooFew, std::string(name), remaining};
}

// Counts the same room as `add_item`, in one pass because the total does not depend on slot order.
// Unlike `add_item`, it refuses an unknown name even for amount zero.
bool Inventory::has_space_for(std::string_view name, int32_t amount) const {
  const ItemDef* item = item_by_name(name);
  if (item == nullptr || slots.empty()) return false;
  const int32_t stack_size = item->stack_size;
  int32_t remaining = amount;
  for (const auto& slot : slots) {
    if (remaining <= 0) break;
    if (!slot) {
      remaining -= std::min(stack_size, remaining);
    } else if (slot->name == name && slot->amount < stack_size) {
      remaining -= std::min(stack_size - slot->amount, remaining);
    }
  }
  return remaining <= 0;
}

int32_t Inventory::remove_from_slot(uint64_t index, int32_t amount) {
  if (amount <= 0 || index >= slots.size() || !slots[index]) return 0;
  auto& slot = slots[index];
  if (amount < slot->amount) {
    slot->amount -= amount;
    return amount;
  }
  const int32_t taken = slot->amount;
  slot.reset();
  return taken;
}

void Inventory::move_between_slots(uint64_t source, uint64_t target, int32_t amount) {
  if (source == target || source >= slots.size() || target >= slots.size() || !slots[source]) return;
  auto& from = slots[source];
  auto& to = slots[target];
  const int32_t moving = std::min(amount, from->amount);
  if (moving < 1) return;

  if (!to) {
    to = ItemStack{from->name, moving, from->stack_size, from->type};
    from->amount -= moving;
  } else if (to->name == from->name) {
    // Merging 15 onto 10 with a limit of 20 moves 10 and leaves 5 in the source.
    const int32_t room = from->stack_size - to->amount;
    if (room < 1) return;
    const int32_t moved = std::min(room, moving);
    to->amount += moved;
    from->amount -= moved;
  } else {
    // Only a whole stack dropped on another item trades places with it.
    if (amount >= from->amount) std::swap(from, to);
    // Neither a swap nor a refused partial drop drains the source, so the cleanup below is
    // skipped.
    return;
  }
  if (from->amount <= 0) from.reset();
}

}  // namespace shared
