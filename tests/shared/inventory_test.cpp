/*
 * These tests pin how items are stacked, counted, moved and removed in a slot-based inventory.
 * Most cases build an inventory either empty through Inventory::make or with chosen contents
 * through with_slots, run one operation, then compare the slots directly or as the plain list that
 * amounts returns. The expected numbers rest on catalogue stack sizes, such as 20 for Bread, 99
 * for logs and stone and 1 for swords, so a change to the catalogue changes these results too.
 * Failed adds and removals are checked both for the error they return and for what they leave
 * behind in the slots.
 */
#include "shared/inventory.hpp"

#include <gtest/gtest.h>

namespace shared {
namespace {

using Slot = std::optional<ItemStack>;

// An unknown name records a test failure that shows the name, and value_or then hands back a
// default stack, so the test goes on without reading an empty optional.
ItemStack stack(const char* name, int32_t amount) {
  std::optional<ItemStack> made = ItemStack::make(name, amount);
  EXPECT_TRUE(made.has_value()) << name;
  return made.value_or(ItemStack{});
}

// The amount in each slot, 0 for an empty one.
std::vector<int32_t> amounts(const Inventory& inventory) {
  // An empty slot and a stack of 0 look the same in this list, so a test that cares about
  // emptiness looks at slots itself.
  std::vector<int32_t> result;
  for (const Slot& slot : inventory.slots)
    result.push_back(slot ? slot->amount : 0);
  return result;
}

// Fills the slots directly instead of through add_item, so a test can start from layouts that
// adding would not give, such as two part-filled Bread stacks with a gap between them.
Inventory with_slots(std::vector<Slot> slots) {
  return Inventory{std::move(slots), 5};
}

TEST(ItemStackMake, TakesStackSizeAndTypeFromTheCatalogue) {
  EXPECT_EQ(ItemStack::make("Bread", 3), (ItemStack{"Bread", 3, 20, "Food"}));
  EXPECT_EQ(ItemStack::make("Sword_04", 1), (ItemStack{"Sword_04", 1, 1, "Equipment"}));
  // make does not cap the amount at the stack size: 500 logs stay in one stack whose limit is 99.
  EXPECT_EQ(ItemStack::make("Log_01", 500), (ItemStack{"Log_01", 500, 99, "Material"}));
  EXPECT_EQ(ItemStack::make("Tavern_Deed", 1)->type, "Deed");
  EXPECT_EQ(ItemStack::make("GoldCoin", 1)->type, "Currency");
  // Names are case-sensitive, and a miss gives an empty optional rather than a default stack.
  EXPECT_EQ(ItemStack::make("bread", 1), std::nullopt);
}

TEST(InventoryMake, StartsWithEmptySlots) {
  const Inventory inventory = Inventory::make(15, 5);
  EXPECT_EQ(inventory.slots.size(), 15u);
  EXPECT_EQ(inventory.row_length, 5u);
  for (const Slot& slot : inventory.slots)
    EXPECT_FALSE(slot.has_value());
}

TEST(InventoryAdd, TopsUpStacksBeforeFillingEmptySlots) {
  Inventory logs = Inventory::make(4, 4);
  EXPECT_TRUE(logs.add_item("Log_01", 150).ok());
  // 150 logs split at the stack size of 99 into 99 and 51.
  EXPECT_EQ(amounts(logs), (std::vector<int32_t>{99, 51, 0, 0}));
  EXPECT_TRUE(logs.add_item("Log_01", 60).ok());
  // The second add first puts 48 into the stack of 51, which makes 99, and the remaining 12 open
  // slot 2.
  EXPECT_EQ(amounts(logs), (std::vector<int32_t>{99, 99, 12, 0}));
  EXPECT_EQ(logs.slots[2], stack("Log_01", 12));

  // Slot 0 has room for 2 of the 5 loaves, and the other 3 go to slot 1, the first empty one. The
  // topping up has to come first, or all 5 would land in slot 1.
  Inventory bread = with_slots({stack("Bread", 18), std::nullopt, stack("Bread", 20), std::nullopt});
  EXPECT_TRUE(bread.add_item("Bread", 5).ok());
  EXPECT_EQ(amounts(bread), (std::vector<int32_t>{20, 3, 20, 0}));
}

TEST(InventoryAdd, NoSpaceLeavesWhatWasPlaced) {
  Inventory full = with_slots({stack("Bread", 20), stack("Axe_01", 1)});
  // The number in a NoSpace error is the amount that found no place, here the whole 1. An unknown
  // item reports 0 instead.
  EXPECT_EQ(full.add_item("Sword_04", 1).error(),
            (InventoryError{InventoryError::Kind::NoSpace, "Sword_04", 1}));
  EXPECT_EQ(full.add_item("Nope", 1).error(), (InventoryError{InventoryError::Kind::UnknownItem, "Nope", 0}));

  Inventory two = Inventory::make(2, 2);
  // Two slots hold at most 2 × 99 = 198 stones, so 198 is the last amount that fits.
  EXPECT_FALSE(two.has_space_for("Stone_01", 250));
  EXPECT_TRUE(two.has_space_for("Stone_01", 198));
  // The add is not rolled back: 198 of the 250 stones stay and the error reports the other 52. A
  // caller that wants all or nothing has to ask has_space_for first.
  EXPECT_EQ(two.add_item("Stone_01", 250).error(),
            (InventoryError{InventoryError::Kind::NoSpace, "Stone_01", 52}));
  EXPECT_EQ(amounts(two), (std::vector<int32_t>{99, 99}));
}

TEST(InventoryAdd, NonPositiveAmountsChangeNothing) {
  Inventory inventory = Inventory::make(2, 2);
  for (const int32_t amount : {0, -3}) {
    EXPECT_TRUE(inventory.add_item("Bread", amount).ok());
    // The amount is judged before the name, so even an item missing from the catalogue succeeds
    // when there is nothing to add.
    EXPECT_TRUE(inventory.add_item("Not_An_Item", amount).ok());
    EXPECT_TRUE(inventory.has_space_for("Bread", amount));
  }
  EXPECT_EQ(amounts(inventory), (std::vector<int32_t>{0, 0}));
}

TEST(InventoryHasSpaceFor, CountsWhatAddWouldPlace) {
  const Inventory inventory = with_slots({stack("Bread", 18), stack("Sword_04", 1), std::nullopt});
  // The stack of 18 takes 2 more and the empty slot takes 20, which gives exactly 22. The sword's
  // slot counts for nothing.
  EXPECT_TRUE(inventory.has_space_for("Bread", 22));
  EXPECT_FALSE(inventory.has_space_for("Bread", 23));
  // Swords have a stack size of 1, so the sword already held offers no room and only the empty
  // slot counts.
  EXPECT_TRUE(inventory.has_space_for("Sword_04", 1));
  EXPECT_FALSE(inventory.has_space_for("Sword_04", 2));
  EXPECT_FALSE(inventory.has_space_for("Unknown", 1));
  // With no slots at all the answer is false even for an amount of 0, unlike the two-slot
  // inventory above.
  EXPECT_FALSE(Inventory::make(0, 5).has_space_for("Bread", 0));
}

TEST(InventoryRemove, ByNameIsPartialAndCountSums) {
  Inventory inventory = with_slots({stack("Bread", 20), stack("Cheese", 4), stack("Bread", 20)});
  EXPECT_EQ(inventory.count_item("Bread"), 40);
  EXPECT_EQ(inventory.count_item("bread"), 0);
  EXPECT_TRUE(inventory.remove_item("Bread", 30).ok());
  // Removal works from the front: slot 0 gives all 20 and slot 2 gives the last 10, while the
  // cheese between them is passed over.
  EXPECT_EQ(amounts(inventory), (std::vector<int32_t>{0, 4, 10}));
  EXPECT_TRUE(inventory.remove_item("Bread", 0).ok());

  Inventory short_of = with_slots({stack("Bread", 20), stack("Bread", 20)});
  // The error carries the shortfall, 50 - 40 = 10, and the 40 loaves that were there are gone all
  // the same.
  EXPECT_EQ(short_of.remove_item("Bread", 50).error(),
            (InventoryError{InventoryError::Kind::TooFew, "Bread", 10}));
  EXPECT_EQ(amounts(short_of), (std::vector<int32_t>{0, 0}));
  EXPECT_TRUE(with_slots({stack("Bread", 20), stack("Bread", 20)}).remove_item("Bread", 40).ok());
}

TEST(InventoryRemove, FromSlotTakesAtMostTheStack) {
  Inventory inventory = with_slots({stack("Log_01", 7), stack("Log_01", 9), std::nullopt});
  // The return value is what was really taken, so asking for 10 from a stack of 7 gives 7 and
  // empties the slot.
  EXPECT_EQ(inventory.remove_from_slot(0, 10), 7);
  EXPECT_FALSE(inventory.slots[0].has_value());
  EXPECT_EQ(inventory.remove_from_slot(1, 4), 4);
  EXPECT_EQ(inventory.slots[1]->amount, 5);
  EXPECT_EQ(inventory.remove_from_slot(1, 0), 0);
  EXPECT_EQ(inventory.remove_from_slot(1, -2), 0);
  EXPECT_EQ(inventory.remove_from_slot(2, 1), 0);
  // Index 3 is one past the last slot and takes nothing, just like the empty slot 2.
  EXPECT_EQ(inventory.remove_from_slot(3, 1), 0);
  EXPECT_EQ(inventory.slots[1]->amount, 5);
}

TEST(InventoryMove, SplitsMergesSwapsOrDoesNothing) {
  struct Case {
    const char* what;
    std::vector<Slot> before;
    uint64_t source;
    uint64_t target;
    int32_t amount;
    std::vector<Slot> after;
  };
  const ItemStack sword = stack("Sword_04", 1);
  // Amounts above the source stack are cut to it, so 25 moves 20. A merge moves only what the
  // target has room for: 5 onto a stack of 18 moves 2 and leaves 18 behind. Different items swap
  // only when the whole stack is moved, so 20 of 20 swaps but 19 of 20 does nothing.
  const std::vector<Case> cases{
      {"split onto empty",
       {stack("Bread", 20), std::nullopt},
       0,
       1,
       5,
       {stack("Bread", 15), stack("Bread", 5)}},
      {"whole move", {stack("Bread", 20), std::nullopt}, 0, 1, 25, {std::nullopt, stack("Bread", 20)}},
      {"merge up to room",
       {stack("Bread", 20), stack("Bread", 18)},
       0,
       1,
       5,
       {stack("Bread", 18), stack("Bread", 20)}},
      {"merge empties source",
       {stack("Bread", 2), stack("Bread", 10)},
       0,
       1,
       2,
       {std::nullopt, stack("Bread", 12)}},
      {"merge onto full stack",
       {stack("Bread", 5), stack("Bread", 20)},
       0,
       1,
       5,
       {stack("Bread", 5), stack("Bread", 20)}},
      {"whole stack swaps", {stack("Bread", 20), sword}, 0, 1, 20, {sword, stack("Bread", 20)}},
      {"part onto other item", {stack("Bread", 20), sword}, 0, 1, 19, {stack("Bread", 20), sword}},
      {"same slot", {stack("Bread", 20), std::nullopt}, 0, 0, 5, {stack("Bread", 20), std::nullopt}},
      {"target past end", {stack("Bread", 20), std::nullopt}, 0, 2, 5, {stack("Bread", 20), std::nullopt}},
      {"source past end", {stack("Bread", 20), std::nullopt}, 7, 1, 5, {stack("Bread", 20), std::nullopt}},
      {"empty source", {std::nullopt, stack("Bread", 20)}, 0, 1, 5, {std::nullopt, stack("Bread", 20)}},
      {"zero amount", {stack("Bread", 20), std::nullopt}, 0, 1, 0, {stack("Bread", 20), std::nullopt}},
      {"negative amount", {stack("Bread", 20), sword}, 0, 1, -1, {stack("Bread", 20), sword}},
  };
  for (const Case& c : cases) {
    // Each case gets its own inventory, so one row cannot affect the next.
    Inventory inventory = with_slots(c.before);
    inventory.move_between_slots(c.source, c.target, c.amount);
    EXPECT_EQ(inventory.slots, c.after) << c.what;
  }
}

TEST(InventoryMove, SplitKeepsTheSourceStackSizeAndType) {
  // A stack made under an older catalogue keeps its own numbers when it is split.
  Inventory inventory = with_slots({ItemStack{"Bread", 30, 40, "Food"}, std::nullopt});
  // 25 is above the catalogue's limit of 20, so both the amount and the 40 in the new stack show
  // that the numbers came from the source.
  inventory.move_between_slots(0, 1, 25);
  EXPECT_EQ(inventory.slots[1], (ItemStack{"Bread", 25, 40, "Food"}));
  EXPECT_EQ(inventory.slots[0]->amount, 5);
}

}  // namespace
}  // namespace shared
