#pragma once
// The slot inventory: the container model of player inventories, the trade chest and house chests.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/fields.hpp"
#include "shared/result.hpp"

namespace shared {

struct ItemStack {
  std::string name;
  int32_t amount = 0;
  int32_t stack_size = 0;
  std::string type;

  static constexpr auto fields(auto& self, auto&& visit) {
    return visit(self.name, self.amount, self.stack_size, self.type);
  }

  // A stack whose stack size and type text come from the catalogue; none for a name it does not hold. The
  // amount is taken as given.
  [[nodiscard]] static std::optional<ItemStack> make(std::string_view name, int32_t amount);
};

struct InventoryError {
  enum class Kind : uint8_t { UnknownItem, NoSpace, TooFew };
  Kind kind = Kind::UnknownItem;
  std::string name;
  int32_t amount = 0;  // NoSpace: what did not fit; TooFew: what was not found

  bool operator==(const InventoryError&) const = default;
};

// Every operation walks the slots from index 0 and compares names byte for byte. Adding and removing are not
// all-or-nothing: what was placed or taken before running out stays so. Callers that need all-or-nothing ask
// `has_space_for` or `count_item` first.
struct Inventory {
  std::vector<std::optional<ItemStack>> slots;
  uint64_t row_length = 0;

  static constexpr auto fields(auto& self, auto&& visit) { return visit(self.slots, self.row_length); }

  static Inventory make(uint64_t slot_count, uint64_t row_length);

  // Tops up stacks of the item first, then fills empty slots.
  Result<std::monostate, InventoryError> add_item(std::string_view name, int32_t amount);
  int32_t count_item(std::string_view name) const;
  // Fails with TooFew when fewer than `amount` were found; the stacks emptied on the way stay empty.
  Result<std::monostate, InventoryError> remove_item(std::string_view name, int32_t amount);
  // Whether `add_item` would place the whole amount.
  bool has_space_for(std::string_view name, int32_t amount) const;
  // Returns how many were taken from the slot.
  int32_t remove_from_slot(uint64_t index, int32_t amount);
  // Splits, merges, moves or swaps stacks; an impossible move changes nothing.
  void move_between_slots(uint64_t source, uint64_t target, int32_t amount);
};

}  // namespace shared
