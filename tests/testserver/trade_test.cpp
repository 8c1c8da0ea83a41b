// Trade, inventory, equipment and the trade chest, played against the live game in process.

#include <functional>
#include <limits>

#include "live_fixture.hpp"
#include "shared/items.hpp"

namespace testserver {
namespace {

namespace cm = shared::client_message;
namespace sm = shared::server_message;

// Serves both as the fullest possible purse and as the amount that asks for "all coins", since no
// purse or chest can hold more.
constexpr int64_t COIN_LIMIT = std::numeric_limits<int64_t>::max();
// A spot outside the reach of both the vendor and the trade chest.
constexpr shared::Vec2 FAR_AWAY{140.5f, 476.5f};

using Arrange = std::function<void(Player&)>;

// Leaves existing stacks alone and puts a sword into the empty slots, so that no slot is free
// afterwards.
void fill_with_swords(Player& player) {
  for (auto& slot : player.inventory.slots) {
    if (!slot) slot = shared::ItemStack::make("Sword_04", 1);
  }
}

// Makes a setup step that adds an item. The name and amount are captured by value, because the
// step runs long after the call. A failing ASSERT leaves just the lambda: the test is marked
// failed, but its case goes on.
Arrange with(std::string item, int32_t amount) {
  return [item, amount](Player& player) { ASSERT_TRUE(player.inventory.add_item(item, amount).ok()); };
}

// Finds the lowest slot holding the item, skipping empty ones. Most callers dereference the result
// unchecked, so the item has to be there.
std::optional<uint64_t> slot_of(const shared::Inventory& inventory, std::string_view name) {
  for (uint64_t i = 0; i < inventory.slots.size(); ++i) {
    if (inventory.slots[i] && inventory.slots[i]->name == name) return i;
  }
  return std::nullopt;
}

// Puts two players into the world: ME sends the requests, and OTHER is there to show what reaches
// someone who did nothing.
class Trade : public LiveFixture {
 protected:
  void SetUp() override {
    fresh(ME);
    fresh(OTHER);
    tick();  // both have had their full snapshot
  }
};

// Plays each case with a fresh player: the setup changes the player directly, one request is sent,
// and the answers and the player's own state are compared. A purchase is settled whole or not at
// all.
TEST_F(Trade, BuyItemPaysWholeOrRefusesWithItsReason) {
  struct Case {
    const char* what;
    Arrange setup;
    cm::BuyItem request;
    std::string refusal;  // empty: bought
    int64_t coins_after;
  };
  // Sword_04 costs 15, so two take 30, and a purse of 14 is one short. The full inventory already
  // holds an Axe_01, so its refusal shows that a second axe does not join the first.
  const Case cases[] = {
      {"enough coins", [](Player&) {}, {VENDOR_ID, "Sword_04", 2}, "", STARTING_COINS - 30},
      {"1c short", [](Player& p) { p.coins = 14; }, {VENDOR_ID, "Sword_04", 1}, "Not enough coins", 14},
      {"inventory full", fill_with_swords, {VENDOR_ID, "Axe_01", 1}, "Inventory full", STARTING_COINS},
      {"unbuyable line",
       [](Player&) {},
       {VENDOR_ID, "Plate_Chest_20", 1},
       "This item cannot be sold",
       STARTING_COINS},
      {"not sold here",
       [](Player&) {},
       {VENDOR_ID, "Plate_Head_08", 1},
       "This item cannot be sold",
       STARTING_COINS},
      {"House deed with 99 logs",
       [](Player& p) {
         // One log fewer than the 100 the deed costs. The refusal names the missing material, and
         // nothing may be taken, neither the logs nor the stones that would suffice.
         with("Log_01", 99)(p);
         with("Stone_01", 40)(p);
       },
       {VENDOR_ID, "House_Deed", 1},
       "Not enough Log",
       STARTING_COINS},
      {"House deed with 100 logs and 40 stones",
       [](Player& p) {
         // Exactly the price. The deed is paid for in goods alone, so the coins stay as they were.
         with("Log_01", 100)(p);
         with("Stone_01", 40)(p);
       },
       {VENDOR_ID, "House_Deed", 1},
       "",
       STARTING_COINS},
      {"out of reach",
       [](Player& p) { p.position = FAR_AWAY; },
       {VENDOR_ID, "Bread", 1},
       "Too far away",
       STARTING_COINS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new player for each case, so that coins and items left from the last one cannot affect it.
    fresh();
    c.setup(me());
    // Taken after the setup and before the request, so that a difference can come from the request
    // alone.
    const shared::Inventory before = me().inventory;
    const auto answers = ask(c.request);
    EXPECT_EQ(me().coins, c.coins_after);
    if (!c.refusal.empty()) {
      EXPECT_EQ(names_of(answers), std::vector<std::string>{"BuyItemFail"});
      EXPECT_EQ(first_of<sm::BuyItemFail>(answers)->reason, c.refusal);
      // The whole inventory is compared, which would also reveal a payment taken in part.
      EXPECT_EQ(me().inventory, before);
      continue;
    }
    EXPECT_EQ(names_of(answers), (std::vector<std::string>{"PlayerData", "VendorStock"}));
    EXPECT_EQ(first_of<sm::PlayerData>(answers)->coins, c.coins_after);
    // Compares with the count before, because the player may own the item already: the starting
    // set has one House_Deed, and buying another makes two.
    EXPECT_EQ(me().inventory.count_item(c.request.item_name),
              before.count_item(c.request.item_name) + c.request.amount);
    EXPECT_EQ(first_of<sm::VendorStock>(answers)->npc_id, VENDOR_ID);
  }
  // The deed's materials were taken with it.
  EXPECT_EQ(me().inventory.count_item("Log_01"), 0);
  EXPECT_EQ(me().inventory.count_item("Stone_01"), 0);
}

TEST_F(Trade, VendorsOfferTheirGoodsAndOthersAnEmptyStock) {
  // Kept in a variable because first_of returns a pointer, which is used until the end of the
  // stock checks.
  const auto answers = ask(cm::OpenVendor{VENDOR_ID});
  const auto weapons = first_of<sm::VendorStock>(answers);
  ASSERT_NE(weapons, nullptr);
  // Looks up a stock line by item name and returns a copy. The result of the search is
  // dereferenced unchecked, so the name has to be in the stock.
  const auto line = [&](std::string_view name) {
    return *std::find_if(weapons->stock.begin(), weapons->stock.end(),
                         [&](const shared::StockEntry& entry) { return entry.item_name == name; });
  };
  EXPECT_EQ(line("Sword_04").cost_copper, 15);
  EXPECT_EQ(line("Bread").cost_copper, 1);
  // Compared as a list, so the order of the materials counts as well as their amounts.
  const std::vector<std::pair<std::string, int32_t>> chapel{{"Log_01", 150}, {"Stone_01", 500}};
  EXPECT_EQ(line("Chapel_Deed").cost_items, chapel);
  EXPECT_EQ(line("Chapel_Deed").cost_copper, 0);
  // An item that cannot be bought is still listed, with its flag off. A request for it is refused,
  // as the purchase test shows.
  EXPECT_FALSE(line("Plate_Chest_20").buyable);
  EXPECT_TRUE(line("Staff_20").buyable);

  // A character without a shop is answered with an empty stock under its own id, not with a
  // failure.
  const auto other_answers = ask(cm::OpenVendor{"brakenholt"});
  const auto other = first_of<sm::VendorStock>(other_answers);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->npc_id, "brakenholt");
  EXPECT_TRUE(other->stock.empty());
}

// Sells one stack per case and follows the coins, the emptied slot and the entry kept for buying
// back.
TEST_F(Trade, SellItemPaysAQuarterAndKeepsTheSaleForBuyingBack) {
  struct Case {
    const char* what;
    Arrange setup;
    std::string item;  // the stack sold; empty: an empty slot
    std::string refusal;
    int64_t coins_after;
  };
  const Case cases[] = {
      {"10 Log_01", with("Log_01", 10), "Log_01", "", STARTING_COINS + 20},
      {"10 Log_01 into a purse at the limit",
       [](Player& p) {
         with("Log_01", 10)(p);
         // 20 coins are due but just 5 fit. The purse has to stop at the limit, since adding the
         // full sum would overflow the 64-bit integer.
         p.coins = COIN_LIMIT - 5;
       },
       "Log_01", "", COIN_LIMIT},
      {"GoldCoin", with("GoldCoin", 37), "GoldCoin", "This item cannot be sold", STARTING_COINS},
      {"House_Deed, worth nothing", [](Player&) {}, "House_Deed", "This item cannot be sold", STARTING_COINS},
      {"empty slot", [](Player&) {}, "", "This item cannot be sold", STARTING_COINS},
      {"out of reach",
       [](Player& p) {
         with("Log_01", 10)(p);
         p.position = FAR_AWAY;
       },
       "Log_01", "Too far away", STARTING_COINS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    c.setup(me());
    // The last slot stands for an empty one, as the starting set leaves it free. The other cases
    // look up the slot after the setup has put the item there.
    const uint64_t index = c.item.empty() ? INVENTORY_SLOTS - 1 : *slot_of(me().inventory, c.item);
    const shared::Inventory before = me().inventory;
    const auto answers = ask(cm::SellItem{VENDOR_ID, index});
    EXPECT_EQ(me().coins, c.coins_after);
    if (!c.refusal.empty()) {
      // A refused sale uses the same message as a refused purchase.
      ASSERT_NE(first_of<sm::BuyItemFail>(answers), nullptr);
      EXPECT_EQ(first_of<sm::BuyItemFail>(answers)->reason, c.refusal);
      EXPECT_EQ(me().inventory, before);
      continue;
    }
    EXPECT_EQ(names_of(answers), (std::vector<std::string>{"PlayerData", "VendorStock"}));
    // A sale takes the whole stack, as the request names a slot and no amount.
    EXPECT_FALSE(me().inventory.slots[index].has_value());
    const auto& buyback = first_of<sm::VendorStock>(answers)->buyback;
    ASSERT_EQ(buyback.size(), 1u);
    // The entry holds the item, the amount of 10 and the price of 20. That price is the same when
    // the purse was almost full and gained just 5. A single entry also shows that the fresh player
    // brought none along from the case before.
    EXPECT_EQ(buyback[0], (shared::BuybackEntry{"Log_01", 10, 20}));
  }
}

// Sells two stacks, tries an index past the end and then buys one back, following the purse from
// +28 to +20.
TEST_F(Trade, BuyingBackTakesTheEntryAtItsPrice) {
  with("Log_01", 10)(me());
  with("Stone_01", 4)(me());
  ask(cm::SellItem{VENDOR_ID, *slot_of(me().inventory, "Log_01")});
  ask(cm::SellItem{VENDOR_ID, *slot_of(me().inventory, "Stone_01")});  // 8 copper, now entry 0
  // Ten logs bring 20 and four stones bring 8, which makes 28.
  ASSERT_EQ(me().coins, STARTING_COINS + 28);

  // Two entries have the indices 0 and 1, so 2 is the first one past the end. It is refused and
  // costs nothing.
  const auto past = ask(cm::VendorBuyback{VENDOR_ID, 2});
  ASSERT_NE(first_of<sm::BuyItemFail>(past), nullptr);
  EXPECT_EQ(me().coins, STARTING_COINS + 28);

  const auto back = ask(cm::VendorBuyback{VENDOR_ID, 0});
  EXPECT_EQ(names_of(back), (std::vector<std::string>{"PlayerData", "VendorStock"}));
  EXPECT_EQ(me().inventory.count_item("Stone_01"), 4);
  // The 8 received for the stones are paid back, leaving the 20 from the logs. The entry is used
  // up, so the logs move to index 0.
  EXPECT_EQ(me().coins, STARTING_COINS + 20);
  const auto& left = first_of<sm::VendorStock>(back)->buyback;
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].item_name, "Log_01");
}

// Applies the same move to a local copy with the shared function and demands that the server
// arrives at the same inventory.
TEST_F(Trade, InventoryMoveFollowsTheSharedMoveRule) {
  // The starting set: 5 Bread in slot 0, the House deed in 1, an axe in 2; 2 more Bread put into slot 6.
  struct Case {
    const char* what;
    cm::InventoryMove move;
    bool changes;
  };
  // A move gives the source slot, the target slot and the amount. The split takes 2 of the 5 Bread
  // to the empty slot 5, the merge adds the 2 from slot 6 to slot 0, and the swap exchanges deed
  // and axe.
  const Case cases[] = {
      {"split", {0, 5, 2}, true},
      {"merge", {6, 0, 2}, true},
      {"swap", {1, 2, 1}, true},
      {"onto itself", {0, 0, 5}, false},
      {"past the end", {0, INVENTORY_SLOTS, 5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    // Written straight into the slot, so that a second stack of Bread exists apart from the one in
    // slot 0.
    me().inventory.slots[6] = shared::ItemStack::make("Bread", 2);
    const shared::Inventory before = me().inventory;
    shared::Inventory expected = before;
    expected.move_between_slots(c.move.from_slot, c.move.to_slot, c.move.amount);
    const auto answers = ask(c.move);
    // A move without effect is answered in the same way as a successful one, so the client is
    // given the true state again.
    ASSERT_EQ(names_of(answers), std::vector<std::string>{"PlayerData"});
    EXPECT_EQ(first_of<sm::PlayerData>(answers)->inventory, expected);
    EXPECT_EQ(me().inventory, expected);
    // Guards the comparison itself: if the shared rule stopped moving anything, both sides would
    // still agree, but the first three cases would fail here.
    EXPECT_EQ(expected != before, c.changes);
  }
}

TEST_F(Trade, UseItemEatsOrCashesOrDoesNothing) {
  struct Case {
    const char* what;
    const char* item;
    int64_t coins_after;
    bool buff;
  };
  const Case cases[] = {
      {"Bread", "Bread", STARTING_COINS, true},
      {"37 GoldCoin", "GoldCoin", STARTING_COINS + 37, false},
      {"Axe_01", "Axe_01", STARTING_COINS, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    tick();
    // The coins are given in each case, so that a purse left unchanged shows that using Bread or
    // an axe does not cash them.
    with("GoldCoin", 37)(me());
    const uint64_t index = *slot_of(me().inventory, c.item);
    const int32_t amount = me().inventory.slots[index]->amount;
    // Read before the request and compared exactly below, so handling a request must not advance
    // the world's clock.
    const double used_at = world().now();
    const auto answers = ask(cm::UseItem{index});
    ASSERT_EQ(names_of(answers), std::vector<std::string>{"PlayerData"});
    EXPECT_EQ(me().coins, c.coins_after);
    // The buff is read from the next world snapshot, not from the answer. The value is copied out
    // because the snapshots last just for this statement.
    const std::optional<double> buff_end = tick().at(ME).characters.at(me().key).food_buff_end;
    if (c.buff) {
      // Eating takes one piece from the stack and leaves the rest in its slot.
      EXPECT_EQ(me().inventory.slots[index]->amount, amount - 1);
      EXPECT_EQ(buff_end, used_at + 60.0);
    } else {
      EXPECT_FALSE(buff_end.has_value());
    }
    if (std::string_view(c.item) == "GoldCoin") {
      // Using a stack of coins cashes all 37 at once and empties the slot.
      EXPECT_FALSE(me().inventory.slots[index].has_value());
    }
    if (std::string_view(c.item) == "Axe_01") {
      EXPECT_EQ(me().inventory.slots[index]->amount, 1);
    }
  }
}

// Lists for each case the slots that should change and the items that should return to the
// inventory, and derives the expected equipment from that.
TEST_F(Trade, EquipmentFollowsTheClassRulesAndRecomputesStats) {
  // A fresh Warrior wears Sword_04 and Shield_04.
  struct Case {
    const char* what;
    Arrange setup;
    // A function rather than a finished request, because the slot index is known only once the
    // setup has run.
    std::function<shared::ClientMessage(const Player&)> request;
    shared::EquipmentMap changes;  // slot key to item; "" for a slot emptied; nothing: refused
    std::vector<std::string> to_inventory;
  };
  // Builds such a request for an item by name and looks up its slot at the time of the call. An
  // empty slot name leaves the choice to the server.
  const auto equip = [](std::string item, std::string slot) {
    return [item, slot](const Player& p) -> shared::ClientMessage {
      return cm::EquipItem{*slot_of(p.inventory, item), slot};
    };
  };
  const Case cases[] = {
      {"sword to MainHand",
       [](Player& p) { p.equipment.erase("MainHand"); },
       equip("Bread", "MainHand"),
       {},
       {}},
      {"sword to an empty MainHand",
       [](Player& p) {
         // With MainHand emptied first, nothing is displaced, so nothing returns to the inventory.
         // In the staff case below one request displaces two items: the sword it replaces and the
         // shield, because OffHand must be empty beside a staff.
         p.equipment.erase("MainHand");
         with("Sword_04", 1)(p);
       },
       equip("Sword_04", "MainHand"),
       {{"MainHand", "Sword_04"}},
       {}},
      {"Staff_04 with a shield on",
       with("Staff_04", 1),
       equip("Staff_04", "MainHand"),
       {{"MainHand", "Staff_04"}, {"OffHand", ""}},
       {"Sword_04", "Shield_04"}},
      {"a Warrior's dagger into OffHand", with("Dagger_04", 1), equip("Dagger_04", "OffHand"), {}, {}},
      {"a helmet into the slot the server picks",
       with("Cloth_Head_04", 1),
       equip("Cloth_Head_04", ""),
       {{"Head", "Cloth_Head_04"}},
       {}},
      {"unequip into a full inventory",
       fill_with_swords,
       [](const Player&) -> shared::ClientMessage { return cm::UnequipItem{"OffHand"}; },
       {},
       {}},
      {"unequip",
       [](Player&) {},
       [](const Player&) -> shared::ClientMessage { return cm::UnequipItem{"OffHand"}; },
       {{"OffHand", ""}},
       {"Shield_04"}},
      {"a sword moved into the off hand",
       [](Player& p) { p.equipment.erase("OffHand"); },
       [](const Player&) -> shared::ClientMessage {
         // OffHand has been cleared, so the refusal is about the sword itself and not about an
         // occupied slot.
         return cm::MoveEquipment{"MainHand", "OffHand"};
       },
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    tick();
    c.setup(me());
    const shared::EquipmentMap before = me().equipment;
    const shared::Inventory carried = me().inventory;
    const auto answers = ask(c.request(me()));
    ASSERT_EQ(names_of(answers), std::vector<std::string>{"PlayerData"});
    // Starts from the equipment before the request and applies the listed changes. With no changes
    // listed it stays the same, which is what a refusal must leave.
    shared::EquipmentMap expected = before;
    for (const auto& [slot, item] : c.changes) {
      if (item.empty()) {
        expected.erase(slot);
      } else {
        expected[slot] = item;
      }
    }
    const sm::PlayerData& data = *first_of<sm::PlayerData>(answers);
    EXPECT_EQ(data.equipment, expected);
    // Calculated from the expected equipment with the shared function, so stats left over from
    // before the change would show up here.
    EXPECT_EQ(data.stats, shared::stats_for(STRENGTH, VITALITY, expected));
    if (c.changes.empty()) {
      // A refusal must not lose or duplicate the item on its way between inventory and body.
      EXPECT_EQ(data.inventory, carried);
    }
    for (const std::string& item : c.to_inventory)
      EXPECT_EQ(data.inventory.count_item(item), carried.count_item(item) + 1) << item;
    // The new equipment must also appear in the world snapshot, not just in the answer to the
    // player.
    EXPECT_EQ(tick().at(ME).characters.at(me().key).equipment, expected);
  }
}

class TradeChest : public Trade {
 protected:
  // Gives direct access to the live chest, so that tests can fill it without a request. The
  // revision is a separate field beside these contents.
  shared::ChestSnapshot& chest() { return world().trade_chest().contents; }
};

// Checks a change from both ends: the acting player's answer, and the next snapshot of both
// players, which must carry the chest exactly when it changed.
TEST_F(TradeChest, ChangesRaiseTheRevisionAndReachEveryPlayer) {
  struct Case {
    const char* what;
    Arrange setup;
    shared::ClientMessage request;
    bool changes;
    int64_t coins_after;
  };
  // Deposits and withdrawals name a slot and an amount, where 0 means the whole stack. Asking for
  // COIN_LIMIT moves as many coins as there are: 12,345 out of the chest, or the entire purse into
  // it.
  const Case cases[] = {
      {"deposit", [](Player&) {}, cm::ChestDeposit{0, 0}, true, STARTING_COINS},
      {"withdraw 0", [](Player&) {}, cm::ChestWithdraw{0, 0}, true, STARTING_COINS},
      {"All coins with 12,345 inside", [](Player&) {}, cm::ChestWithdrawCoins{COIN_LIMIT}, true,
       STARTING_COINS + 12'345},
      {"All coins put in", [](Player&) {}, cm::ChestDepositCoins{COIN_LIMIT}, true, 0},
      {"negative coins", [](Player&) {}, cm::ChestDepositCoins{-5}, false, STARTING_COINS},
      {"out of reach", [](Player& p) { p.position = FAR_AWAY; }, cm::ChestDeposit{0, 0}, false,
       STARTING_COINS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The chest belongs to the world and not to the player, so fresh() does not reset it and each
    // case has to fill it again.
    chest().items = shared::Inventory::make(15, 5);
    ASSERT_TRUE(chest().items.add_item("Log_01", 10).ok());
    chest().coins = 12'345;
    fresh();
    // Sends the new player its full snapshot now, so that the one checked after the request is a
    // partial one.
    tick();
    c.setup(me());
    // Read after the chest was refilled, so that the difference comes from the request alone.
    const uint64_t rev = world().trade_chest().rev;
    const shared::ChestSnapshot chest_before = chest();
    const auto answers = ask(c.request);
    // A refused chest request has no failure message of its own: the player just gets its
    // unchanged data.
    ASSERT_EQ(names_of(answers), std::vector<std::string>{"PlayerData"});
    EXPECT_EQ(me().coins, c.coins_after);
    EXPECT_EQ(first_of<sm::PlayerData>(answers)->coins, c.coins_after);
    const auto snapshots = tick();
    for (const uint64_t connection : {ME, OTHER}) {
      const shared::WorldSnapshot& seen = snapshots.at(connection);
      EXPECT_FALSE(seen.full);
      // The revision is sent in either case and goes up by exactly one for a change, while the
      // contents come along only with a change.
      EXPECT_EQ(seen.chest_rev, rev + (c.changes ? 1 : 0));
      EXPECT_EQ(seen.chest.has_value(), c.changes);
      if (seen.chest) {
        EXPECT_EQ(*seen.chest, chest());
      }
    }
    EXPECT_EQ(!(chest() == chest_before), c.changes);
    // Once seen, the chest stays out of the snapshots until it changes again.
    EXPECT_FALSE(tick().at(OTHER).chest.has_value());
  }
}

// Follows 5 Bread between inventory and chest: 2 go in, then the other 3, then 1 comes back, which
// leaves 4 in the chest.
TEST_F(TradeChest, StacksMoveWholeOrByTheAmountAsked) {
  const uint64_t bread = *slot_of(me().inventory, "Bread");
  ask(cm::ChestDeposit{bread, 2});
  EXPECT_EQ(chest().items.count_item("Bread"), 2);
  EXPECT_EQ(me().inventory.count_item("Bread"), 3);
  // The amount 0 takes what is left in the slot, here 3.
  ask(cm::ChestDeposit{bread, 0});
  EXPECT_EQ(chest().items.count_item("Bread"), 5);
  ask(cm::ChestWithdraw{*slot_of(chest().items, "Bread"), 1});
  EXPECT_EQ(me().inventory.count_item("Bread"), 1);
  // A full inventory takes nothing out.
  me().inventory = shared::Inventory::make(INVENTORY_SLOTS, INVENTORY_ROW);
  // The inventory was replaced by an empty one first, so that no Bread is left in it for the
  // withdrawn stack to join.
  fill_with_swords(me());
  ask(cm::ChestWithdraw{*slot_of(chest().items, "Bread"), 0});
  EXPECT_EQ(chest().items.count_item("Bread"), 4);
}

// Changes a character's inventory, equipment and coins, lets it leave in three ways and checks
// that selecting it again brings the same things back.
TEST_F(Trade, ACharacterKeepsItsThingsBetweenStays) {
  struct Case {
    const char* what;
    std::function<void()> leave;
  };
  // The second case does nothing to leave, because the SelectCharacter further down arrives while
  // the character is still in the world. The third has to connect and log in again, since a
  // disconnect ends the login too.
  const Case cases[] = {
      {"LeaveWorld", [&] { ask(cm::LeaveWorld{}); }},
      {"another SelectCharacter", [] {}},
      {"a disconnect",
       [&] {
         // Copied before the disconnect, because the player is no longer there to ask afterwards.
         const std::string account = me().account;
         game().disconnected(ME);
         Outbox out;
         game().connected(ME, out);
         game().request(ME, cm::Login{account, {"pw"}}, out);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    ask(cm::BuyItem{VENDOR_ID, "Shield_04", 1});
    ask(cm::EquipItem{*slot_of(me().inventory, "Bread"), ""});  // refused: bread is no gear
    // Together with the purchase this makes the character differ from a new one, so being given
    // the starting set again would not pass.
    ask(cm::UnequipItem{"Chest"});
    // These are copies and not references, since the player they come from leaves the world before
    // they are compared.
    const shared::Inventory inventory = me().inventory;
    const shared::EquipmentMap equipment = me().equipment;
    const int64_t coins = me().coins;
    // The shield costs 26. The two equipment requests are free.
    ASSERT_EQ(coins, STARTING_COINS - 26);
    const std::string name = me().name;
    c.leave();
    Outbox out;
    game().request(ME, cm::SelectCharacter{name}, out);
    // The outbox can hold messages for more than one connection, so those for ME are picked out
    // first.
    const auto answers = to(ME, std::move(out));
    const auto data = first_of<sm::PlayerData>(answers);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->inventory, inventory);
    EXPECT_EQ(data->equipment, equipment);
    EXPECT_EQ(data->coins, coins);
  }
  // A new character of the same account starts with the starting set.
  ask(cm::CreateCharacter{"Second", "Warrior", {}});
  const auto answers = ask(cm::SelectCharacter{"Second"});
  const auto data = first_of<sm::PlayerData>(answers);
  ASSERT_NE(data, nullptr);
  // What the first character bought and took off must not carry over to the second, although both
  // belong to one account.
  EXPECT_EQ(data->inventory, starting_inventory());
  EXPECT_EQ(data->coins, STARTING_COINS);
}

}  // namespace
}  // namespace testserver
