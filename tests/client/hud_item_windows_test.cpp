// The item windows' contents and slot widgets, built into a bare content node and read back as a tree.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/theme/icon_path.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/slots/slot_markers.hpp"
#include "client/ui/hud/slots/slot_widgets.hpp"
#include "client/ui/hud/slots/window_contents.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "hud_tree.hpp"
#include "shared/items.hpp"

namespace client {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Checks the window builders and slot widgets against hand-made state, with no server involved.
// Small helpers make stacks, inventories, stock lines and a player; HudTree::build then passes a
// command queue and an empty content node to the builder, and the test reads the finished nodes
// back by marker component or by child position. Child order is therefore part of what is checked,
// and adding a node to a window shifts the indices used here. The name "Zorb" is used throughout
// for an item the client does not know.
std::optional<shared::ItemStack> stack(const char* name, int32_t amount) {
  return shared::ItemStack{.name = name, .amount = amount, .stack_size = 20, .type = "Food"};
}

// Takes the slot list at whatever length it has, so a test can pass fewer or more slots than a
// window draws.
shared::Inventory inventory_of(std::vector<std::optional<shared::ItemStack>> slots) {
  return shared::Inventory{.slots = std::move(slots), .row_length = 5};
}

// Returns the first icon found below the node, or an empty string if there is none. On a coin row
// that is the leftmost coin.
std::string icon_of(const HudTree& tree, engine::Entity slot) {
  for (const engine::Entity e : tree.below(slot)) {
    if (const auto* icon = tree.world.get<IconPath>(e)) return icon->path;
  }
  return "";
}

// Purse or pot counts: the texts that follow the coin icons.
std::vector<std::string> coin_counts(const HudTree& tree, engine::Entity row) {
  std::vector<std::string> out;
  // The flag allows one text per icon. A label ahead of the first coin, such as "Pot:", and a
  // further text after the last count, such as the purse beside the pot, are both left out.
  bool after_icon = false;
  for (const engine::Entity e : tree.children(row)) {
    if (tree.world.has<IconPath>(e)) {
      after_icon = true;
    } else if (after_icon) {
      out.push_back(tree.get<engine::UiText>(e).text);
      after_icon = false;
    }
  }
  return out;
}

// The window draws 15 slots whatever it is given: no inventory leaves them all bare, 12 stacks
// leave three bare, and of 20 stacks the last five are not shown.
TEST(InventoryContent, FifteenSlotsInRowsOfFiveThenThePurse) {
  struct Case {
    std::optional<shared::Inventory> inventory;
    int64_t coins;
    std::size_t filled;
    std::vector<std::string> purse;
  };
  std::vector<std::optional<shared::ItemStack>> twelve(12, stack("Bread", 3));
  std::vector<std::optional<shared::ItemStack>> twenty(20, stack("Bread", 3));
  // 1'234'567 copper holds 123 gold of 10'000 each; the remaining 4'567 gives 45 silver of 100
  // each and 67 copper. A negative balance is shown as zero, not with a sign.
  const Case cases[] = {
      {std::nullopt, 1'234'567, 0, {"123", "45", "67"}},
      {inventory_of(twelve), -5, 12, {"0", "0", "0"}},
      {inventory_of(twenty), 10'000, 15, {"1", "0", "0"}},
  };
  for (const Case& c : cases) {
    HudTree tree;
    PlayerData player;
    player.inventory = c.inventory;
    player.coins = c.coins;
    tree.build([&](engine::Deferred& commands, engine::Entity content) {
      build_inventory_content(commands, content, player);
    });
    const auto rows = tree.children(tree.content);
    ASSERT_EQ(rows.size(), 4u);
    std::size_t filled = 0;
    for (std::size_t r = 0; r < 3; ++r) {
      const auto slots = tree.children(rows[r]);
      ASSERT_EQ(slots.size(), 5u);
      for (std::size_t col = 0; col < 5; ++col) {
        // The index runs on from row to row, so the fourth slot of the third row is 2 * 5 + 3 =
        // 13.
        EXPECT_EQ(tree.get<InvSlot>(slots[col]).index, r * 5 + col);
        if (tree.world.has<TooltipItem>(slots[col])) ++filled;
      }
    }
    EXPECT_EQ(filled, c.filled);
    EXPECT_EQ(coin_counts(tree, rows[3]), c.purse);
    // With gold as the first coin, the counts compared above read gold, silver, copper.
    EXPECT_EQ(icon_of(tree, rows[3]), "textures/items/GoldCoin.png");
  }
}

// Four cases side by side: an empty slot, a single item, a full stack and an unknown item. A known
// item gets an icon and a tooltip, and a count text is added from an amount of two.
TEST(SlotWidgets, CountFromTwoOnAndUnknownItemsShowTheBareFrame) {
  HudTree tree;
  tree.build([&](engine::Deferred& commands, engine::Entity content) {
    spawn_inv_slot(commands, content, 0, std::nullopt);
    spawn_inv_slot(commands, content, 1, stack("Bread", 1));
    spawn_inv_slot(commands, content, 2, stack("Bread", 20));
    spawn_chest_slot(commands, content, 3, stack("Zorb", 5));
  });
  const auto slots = tree.children(tree.content);
  ASSERT_EQ(slots.size(), 4u);
  EXPECT_TRUE(tree.children(slots[0]).empty());
  EXPECT_FALSE(tree.world.has<TooltipItem>(slots[0]));
  // The icon is the only child, because an amount of 1 is not written out.
  EXPECT_EQ(tree.children(slots[1]).size(), 1u);
  EXPECT_EQ(icon_of(tree, slots[1]), "textures/items/Bread.png");
  EXPECT_EQ(tree.get<TooltipItem>(slots[1]).name, "Bread");
  EXPECT_EQ(tree.get<TooltipItem>(slots[1]).footer, "");
  // The count is drawn over the icon, at the lower right.
  const auto twenty = tree.children(slots[2]);
  // Child order is drawing order here: the icon comes first and the count second, so the count
  // lies on top.
  ASSERT_EQ(twenty.size(), 2u);
  EXPECT_TRUE(tree.world.has<engine::UiImage>(twenty[0]));
  EXPECT_EQ(tree.get<engine::UiText>(twenty[1]).text, "20");
  const auto& count = tree.get<engine::UiNode>(twenty[1]);
  EXPECT_EQ(count.position_type, engine::PositionType::Absolute);
  EXPECT_EQ(count.right, engine::Val::px(2.0f));
  EXPECT_EQ(count.bottom, engine::Val::px(0.0f));
  EXPECT_EQ(tree.get<ChestSlot>(slots[3]).index, 3u);
  // The amount of 5 is not drawn either. An unknown item leaves the slot looking empty, though it
  // still carries its index.
  EXPECT_TRUE(tree.children(slots[3]).empty());
  EXPECT_FALSE(tree.world.has<TooltipItem>(slots[3]));
  // Bare slots keep their pointer state and full width too, so they still react to the pointer and
  // the grid holds its shape.
  for (const engine::Entity slot : slots) {
    EXPECT_EQ(tree.get<engine::PointerState>(slot), engine::PointerState::None);
    EXPECT_EQ(tree.get<engine::UiNode>(slot).width, engine::Val::px(40.0f));
  }
}

// Sets fixed stats so the expected stats line can be written out in full. Current health is not
// among them, because the builder takes it as a separate argument.
PlayerData player_with(shared::EquipmentMap equipment) {
  PlayerData player;
  player.equipment = std::move(equipment);
  player.stats.max_health = 60;
  player.stats.damage = 7;
  player.stats.dice = {{1, 6}, {1, 4}};
  player.stats.dps = 3.5f;
  player.stats.armor = 12;
  return player;
}

// Without a known current health the line falls back to the maximum, 60 / 60. A value above the
// maximum is shown as it is, 70 / 60, and an empty dice list leaves the bare damage with no
// trailing plus sign.
TEST(PlayerContent, StatsLineFollowsTheOwnCharacter) {
  struct Case {
    std::optional<int32_t> health;
    shared::DiceList dice;
    std::string line;
  };
  const Case cases[] = {
      {42, {{1, 6}, {1, 4}}, "HP: 42 / 60   Attack: 7 + 1d6 + 1d4   DPS: 3.5   Armor: 12"},
      {std::nullopt, {{1, 6}}, "HP: 60 / 60   Attack: 7 + 1d6   DPS: 3.5   Armor: 12"},
      {70, {{1, 6}}, "HP: 70 / 60   Attack: 7 + 1d6   DPS: 3.5   Armor: 12"},
      {60, {}, "HP: 60 / 60   Attack: 7   DPS: 3.5   Armor: 12"},
  };
  for (const Case& c : cases) {
    HudTree tree;
    PlayerData player = player_with({});
    // Replaces the two dice from player_with, so each case controls the attack part alone.
    player.stats.dice = c.dice;
    tree.build([&](engine::Deferred& commands, engine::Entity content) {
      build_player_content(commands, content, player, c.health);
    });
    const auto parts = tree.children(tree.content);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(tree.get<engine::UiText>(parts[2]).text, c.line);
  }
}

TEST(PlayerContent, EmptyEquipmentShowsTwelveLetteredTilesAroundThePicture) {
  HudTree tree;
  const PlayerData player = player_with({});
  tree.build([&](engine::Deferred& commands, engine::Entity content) {
    build_player_content(commands, content, player, std::nullopt);
  });
  std::vector<std::string> letters;
  std::vector<shared::EquipSlot> order;
  for (const engine::Entity tile : tree.with<EquipSlotButton>()) {
    order.push_back(tree.get<EquipSlotButton>(tile).slot);
    const auto shown = tree.children(tile);
    // An empty tile holds the letter and nothing else, so an icon left in by mistake would fail
    // here.
    ASSERT_EQ(shown.size(), 1u);
    const auto& letter = tree.get<engine::UiText>(shown[0]);
    EXPECT_FLOAT_EQ(letter.color.a, 0.18f);
    letters.push_back(letter.text);
  }
  using shared::EquipSlot;
  // The order is four tiles for the left column, four for the right and four for the bottom row.
  // Other checks index tiles by this order.
  EXPECT_THAT(order,
              ElementsAre(EquipSlot::Head, EquipSlot::Neck, EquipSlot::Back, EquipSlot::Chest,
                          EquipSlot::Wrists, EquipSlot::Hands, EquipSlot::Legs, EquipSlot::Feet,
                          EquipSlot::Finger1, EquipSlot::Finger2, EquipSlot::MainHand, EquipSlot::OffHand));
  // Letters repeat, H for head and hands and F for feet and both fingers, so they cannot identify
  // a slot. That is why the slot order is compared separately.
  EXPECT_THAT(letters, ElementsAre("H", "N", "B", "C", "W", "H", "L", "F", "F", "F", "M", "O"));
  const auto pictures = tree.with<PaperdollImage>();
  ASSERT_EQ(pictures.size(), 1u);
  // The builder only leaves the engine's default image in the picture node. The node also has a
  // pointer state, so it can react to the pointer.
  EXPECT_EQ(tree.get<engine::UiImage>(pictures[0]).image, engine::default_image);
  EXPECT_EQ(tree.get<engine::PointerState>(pictures[0]), engine::PointerState::None);
  EXPECT_EQ(tree.get<engine::UiNode>(pictures[0]).height, engine::Val::px(200.0f));
}

// A worn off-hand item takes precedence over the ghost: with a staff and a shield, the shield is
// drawn at full strength. A one-handed or unknown main hand leaves the letter, and so does an
// unknown item in the off hand itself.
TEST(EquipTile, EmptyOffHandShowsOnlyATwoHandedMainHandAsAGhost) {
  struct Case {
    shared::EquipmentMap equipment;
    std::string icon;  // empty: the letter
    float alpha;
    std::string tooltip;
  };
  const Case cases[] = {
      {{{"MainHand", "Staff_04"}}, "textures/items/staff_04.png", 0.35f, "Staff_04"},
      {{{"MainHand", "Sword_04"}}, "", 0.0f, ""},
      {{{"MainHand", "Zorb"}}, "", 0.0f, ""},
      {{{"MainHand", "Staff_04"}, {"OffHand", "Shield_04"}},
       "textures/items/shield_04.png",
       1.0f,
       "Shield_04"},
      {{{"OffHand", "Zorb"}}, "", 0.0f, ""},
  };
  for (const Case& c : cases) {
    HudTree tree;
    tree.build([&](engine::Deferred& commands, engine::Entity content) {
      equip_tile(commands, content, shared::EquipSlot::OffHand, c.equipment);
    });
    // The builder is called for a single tile, so that tile is the first child of the content
    // node; at() throws if nothing was built.
    const engine::Entity tile = tree.children(tree.content).at(0);
    const auto shown = tree.children(tile);
    ASSERT_EQ(shown.size(), 1u);
    if (c.icon.empty()) {
      EXPECT_EQ(tree.get<engine::UiText>(shown[0]).text, "O");
      EXPECT_FALSE(tree.world.has<TooltipItem>(tile));
      // The alpha given in a letter case is not compared with anything.
      continue;
    }
    EXPECT_EQ(tree.get<IconPath>(shown[0]).path, c.icon);
    // The ghost differs from a worn item in alpha alone, 0.35 against 1.0, while its colour stays
    // white.
    EXPECT_EQ(tree.get<engine::UiImage>(shown[0]).tint, (glm::vec4{1.0f, 1.0f, 1.0f, c.alpha}));
    EXPECT_EQ(tree.get<engine::UiNode>(shown[0]).width, engine::Val::px(26.0f));
    // The ghost's tooltip names the two-handed weapon, although the tile belongs to the off hand.
    EXPECT_EQ(tree.get<TooltipItem>(tile).name, c.tooltip);
  }
}

// Makes a stock line with a price in copper. A non-empty items list, given as pairs of name and
// count, is shown as the price instead of the copper.
shared::StockEntry line(const char* name, int32_t copper, bool buyable = true,
                        std::vector<std::pair<std::string, int32_t>> items = {}) {
  return shared::StockEntry{name, copper, buyable, std::move(items)};
}

// Saves the vendor tests from repeating the build lambda. The vendor argument is the one whose
// window is open and may differ from shop.npc_id, which says whose stock the shop holds.
struct VendorTree : HudTree {
  void build_shop(const VendorShop& shop, std::string_view vendor, uint8_t tab) {
    build([&](engine::Deferred& commands, engine::Entity content) {
      build_vendor_content(commands, content, shop, vendor, tab);
    });
  }
};

// The shop still holds the cloth vendor's bread while the weapon vendor's window is open. Neither
// tab may show it, as a click would then refer to the wrong vendor's stock.
TEST(VendorContent, AnotherVendorsStockShowsTheTabsAndLoading) {
  VendorShop shop;
  shop.npc_id = "vendor_cloth";
  shop.stock = {line("Bread", 5)};
  for (const uint8_t tab : {VENDOR_TAB_BUY, VENDOR_TAB_SELL}) {
    VendorTree tree;
    tree.build_shop(shop, "vendor_weapons", tab);
    // The full text list is compared, so a leftover item price or the sell hint would fail as
    // well.
    EXPECT_THAT(tree.texts(), ElementsAre("Buy", "Sell", "Loading\xE2\x80\xA6"));
    const auto tabs = tree.with<VendorTabButton>();
    ASSERT_EQ(tabs.size(), 2u);
    for (const engine::Entity button : tabs) {
      // The highlight follows the tab passed to the builder, so each round expects one button in
      // each colour.
      const bool selected = tree.get<VendorTabButton>(button).tab == tab;
      EXPECT_EQ(tree.get<engine::BackgroundColor>(button).color,
                selected ? glm::vec4(0.2f, 0.6f, 0.7f, 1.0f) : glm::vec4(0.25f, 0.28f, 0.30f, 1.0f));
    }
  }
}

TEST(VendorContent, BuyTabSortsBuyableLinesStablyInRowsOfFive) {
  VendorShop shop;
  shop.npc_id = "v";
  // Sort keys 12, 1, 12, then an unbuyable line.
  shop.stock = {line("Cloth_Head_04", 250), line("Bread", 5), line("Cloth_Head_08", 7),
                line("Cheese", 3, false)};
  VendorTree tree;
  tree.build_shop(shop, "v", VENDOR_TAB_BUY);
  std::vector<std::string> names;
  for (const engine::Entity button : tree.with<VendorItemButton>())
    names.push_back(tree.get<VendorItemButton>(button).item_name);
  // Bread has the lowest key and moves to the front. The two hoods share key 12 and keep their
  // stock order although the second is cheaper, and the unbuyable cheese is dropped.
  EXPECT_THAT(names, ElementsAre("Bread", "Cloth_Head_04", "Cloth_Head_08"));
  const engine::Entity hood = tree.with<VendorItemButton>()[1];
  // 250 copper is 2 silver and 50 copper. Gold is zero and is left out, unlike in the purse, which
  // shows all three coins.
  EXPECT_EQ(tree.get<TooltipItem>(hood).footer, "Cost : 2s 50c");
  EXPECT_THAT(tree.texts(hood), ElementsAre("2s 50c"));
  // Child 0 is the icon, so the price text is child 1.
  EXPECT_EQ(tree.get<engine::UiText>(tree.children(hood)[1]).font_size, 10.0f);

  // The unknown item sorts last and still takes its place, as a bare frame that can be clicked.
  for (const auto& [count, rows] :
       std::vector<std::pair<int, std::vector<std::size_t>>>{{5, {5}}, {6, {5, 1}}}) {
    VendorShop many;
    many.npc_id = "v";
    // Added ahead of the bread, so finding it last below proves that it was sorted and not just
    // appended.
    many.stock.push_back(line("Zorb", 1));
    // Starts at 1 because the unknown item already counts as one line. Five lines must fill one
    // row without opening an empty second one, and the sixth goes alone into the next.
    for (int i = 1; i < count; ++i)
      many.stock.push_back(line("Bread", 1));
    VendorTree grid;
    grid.build_shop(many, "v", VENDOR_TAB_BUY);
    std::vector<std::size_t> shown;
    for (const engine::Entity row : grid.children(grid.content))
      shown.push_back(grid.children(row).size());
    shown.erase(shown.begin());  // the tab row
    EXPECT_EQ(shown, rows) << count;
    const engine::Entity unknown = grid.with<VendorItemButton>().back();
    EXPECT_EQ(grid.get<VendorItemButton>(unknown).item_name, "Zorb");
    EXPECT_TRUE(grid.children(unknown).empty());
    EXPECT_FALSE(grid.world.has<TooltipItem>(unknown));
  }
}

// The 99 copper appears nowhere once cost items are present. The footer spells out names and
// counts, while the tag on the tile shortens each to its count and one letter.
TEST(VendorContent, CostItemsShowTheirTagAndFooter) {
  VendorShop shop;
  shop.npc_id = "v";
  shop.stock = {line("House_Deed", 99, true, {{"Log_01", 2}, {"Zorb", 3}})};
  VendorTree tree;
  tree.build_shop(shop, "v", VENDOR_TAB_BUY);
  const engine::Entity deed = tree.with<VendorItemButton>().at(0);
  // Read from the item table, so the expected footer follows a changed display name. The unknown
  // item has none and is shown by its raw name.
  const std::string log_name = shared::item_by_name("Log_01")->display_name;
  EXPECT_EQ(tree.get<TooltipItem>(deed).footer, "Cost : 2x " + log_name + " + 3x Zorb");
  EXPECT_THAT(tree.texts(deed), ElementsAre("2L+3Z"));
}

// The list has ten places in two rows regardless of its length: with no entries all are filler,
// and of 12 entries the last two are not shown.
TEST(VendorContent, SellTabShowsTenPlacesOfTheBuybackList) {
  for (const std::size_t entries : {std::size_t{0}, std::size_t{12}}) {
    VendorShop shop;
    shop.npc_id = "v";
    // The first entry has amount 5 and the others 1, all at the same price, which covers both
    // layouts of a slot.
    for (std::size_t i = 0; i < entries; ++i)
      shop.buyback.push_back(shared::BuybackEntry{"Bread", i == 0 ? 5 : 1, 120});
    VendorTree tree;
    tree.build_shop(shop, "v", VENDOR_TAB_SELL);
    // Texts 0 and 1 are the tab labels, so the hint is the third.
    EXPECT_EQ(tree.texts()[2], "Drag items here to sell \xE2\x80\x94 25% of buy price.");
    const auto panes = tree.with<SellPane>();
    ASSERT_EQ(panes.size(), 1u);
    const auto rows = tree.children(panes[0]);
    ASSERT_EQ(rows.size(), 2u);
    std::size_t places = 0;
    for (const engine::Entity row : rows) {
      for (const engine::Entity place : tree.children(row)) {
        ++places;
        if (entries == 0) {
          // A filler place is dimmed and has no pointer state, so it does not react to the
          // pointer. Empty inventory slots differ in that they keep theirs.
          EXPECT_EQ(tree.get<engine::BackgroundColor>(place).color, glm::vec4(0.08f, 0.08f, 0.10f, 0.4f));
          EXPECT_FALSE(tree.world.has<engine::PointerState>(place));
        }
      }
    }
    EXPECT_EQ(places, 10u);
    const auto slots = tree.with<BuybackSlot>();
    ASSERT_EQ(slots.size(), std::min<std::size_t>(entries, 10));
    // With an empty list there are no slots to index, so the checks below must not run.
    if (entries == 0) continue;
    EXPECT_EQ(tree.get<BuybackSlot>(slots[9]).index, 9u);
    EXPECT_EQ(tree.get<TooltipItem>(slots[0]).footer, "Buy back : 1s 20c");
    // Amount 5 at the lower left, the price at the lower right; amount 1 shows only the price.
    const auto counted = tree.children(slots[0]);
    // The children are icon, amount and price, in that order. An entry of amount 1 lacks the
    // middle one.
    ASSERT_EQ(counted.size(), 3u);
    EXPECT_EQ(tree.get<engine::UiText>(counted[1]).text, "5");
    EXPECT_EQ(tree.get<engine::UiNode>(counted[1]).left, engine::Val::px(2.0f));
    // The price of 120 is not multiplied by the amount of 5: it stands for the whole entry.
    EXPECT_EQ(tree.get<engine::UiText>(counted[2]).text, "1s 20c");
    EXPECT_EQ(tree.get<engine::UiNode>(counted[2]).right, engine::Val::px(2.0f));
    EXPECT_THAT(tree.texts(slots[1]), ElementsAre("1s 20c"));
  }
}

// A world state without a chest gives an empty content node, not an empty grid.
TEST(ChestContent, NoChestBuildsNothingAndTenEntriesFillTheFirstSlots) {
  HudTree empty;
  const WorldState nothing;
  empty.build([&](engine::Deferred& commands, engine::Entity content) {
    build_chest_content(commands, content, nothing);
  });
  EXPECT_TRUE(empty.children(empty.content).empty());

  WorldState world;
  // A default snapshot has an empty pot, which is why the three counts below are zero.
  world.snapshot.chest = shared::ChestSnapshot{};
  world.snapshot.chest->items =
      inventory_of(std::vector<std::optional<shared::ItemStack>>(10, stack("Log_01", 4)));
  HudTree tree;
  tree.build([&](engine::Deferred& commands, engine::Entity content) {
    build_chest_content(commands, content, world);
  });
  const auto parts = tree.children(tree.content);
  // The order is heading, pot, put row, take row, slot pane and hint. The checks below rely on
  // these positions.
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(tree.get<engine::UiText>(parts[0]).text,
            "Shared chest \xE2\x80\x94 everyone sees the same items.");
  EXPECT_EQ(tree.texts(parts[1])[0], "Pot:");
  // The pot row shows zero coins as well, so its layout stays the same for every amount.
  EXPECT_EQ(coin_counts(tree, parts[1]), (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_EQ(tree.texts(parts[2]), (std::vector<std::string>{"Put:", "1c", "10c", "1s", "1g", "All"}));
  EXPECT_EQ(tree.texts(parts[3])[0], "Take:");
  EXPECT_TRUE(tree.world.has<ChestPane>(parts[4]));
  EXPECT_EQ(tree.get<engine::UiText>(parts[5]).text, "drag items here to put in - click a slot to take out");
  const auto slots = tree.with<ChestSlot>();
  ASSERT_EQ(slots.size(), 15u);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    EXPECT_EQ(tree.get<ChestSlot>(slots[i]).index, i);
    // One comparison covers both halves: slots 0 to 9 must have a tooltip, and 10 to 14, which
    // have no entry in the inventory, must not.
    EXPECT_EQ(tree.world.has<TooltipItem>(slots[i]), i < 10) << i;
  }
  const auto take = tree.with<ChestCoinButton>(parts[3]);
  ASSERT_EQ(take.size(), 5u);
  // "All" carries the largest 64-bit amount rather than the pot's value at build time, so the
  // button needs no rebuild when the pot changes.
  EXPECT_EQ(tree.get<ChestCoinButton>(take[4]).amount, INT64_MAX);
  EXPECT_FALSE(tree.get<ChestCoinButton>(take[4]).deposit);
  // The search is limited to one row, because the put and take rows use the same component and
  // differ in the deposit flag.
  EXPECT_TRUE(tree.get<ChestCoinButton>(tree.with<ChestCoinButton>(parts[2])[0]).deposit);
  // The two chest windows use separate button types, so a press in one is not taken for the other.
  EXPECT_TRUE(tree.with<HouseChestCoinButton>().empty());
}

TEST(HouseChestContent, PotBesideThePurseAndTenSlots) {
  HudTree empty;
  const HouseChestState absent;
  // 1'234 copper gives the "12s 34c" expected in the pot row below.
  const PlayerData player{.stats = {}, .inventory = {}, .equipment = {}, .coins = 1'234, .changed = false};
  empty.build([&](engine::Deferred& commands, engine::Entity content) {
    build_house_chest_content(commands, content, absent, player);
  });
  // A player alone is not enough: until the chest has items set, nothing is built, not even the
  // purse.
  EXPECT_TRUE(empty.children(empty.content).empty());

  // Two stacks more than the window shows, so the ten slots found below also prove the cut-off.
  std::vector<std::optional<shared::ItemStack>> slots(12, stack("Bread", 7));
  // Sits between known items to show that an unknown one keeps its place and does not move its
  // neighbours.
  slots[3] = stack("Zorb", 2);
  HouseChestState chest;
  chest.items = inventory_of(slots);
  HudTree tree;
  tree.build([&](engine::Deferred& commands, engine::Entity content) {
    build_house_chest_content(commands, content, chest, player);
  });
  const auto parts = tree.children(tree.content);
  ASSERT_EQ(parts.size(), 6u);
  EXPECT_EQ(tree.get<engine::UiText>(parts[0]).text, "Only you can open this chest.");
  // The pot is split into three counts beside coin icons, while the purse is a single text that
  // leaves out zero parts.
  EXPECT_THAT(tree.texts(parts[1]), ElementsAre("Pot:", "0", "0", "0", "Purse: 12s 34c"));
  EXPECT_EQ(tree.with<HouseChestCoinButton>().size(), 10u);
  EXPECT_TRUE(tree.with<ChestCoinButton>().empty());
  const auto shown = tree.with<HouseChestSlot>();
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_TRUE(tree.world.has<HouseChestPane>(parts[4]));
  EXPECT_EQ(tree.get<HouseChestSlot>(shown[3]).index, 3u);
  EXPECT_TRUE(tree.children(shown[3]).empty());
  EXPECT_FALSE(tree.world.has<TooltipItem>(shown[3]));
  EXPECT_THAT(tree.texts(shown[0]), ElementsAre("7"));
  EXPECT_EQ(tree.get<engine::UiText>(parts[5]).text, "drag items here to store - click a slot to take out");
}

// A state without a corpse builds nothing. With a corpse, the coin line and the items are
// independent, and the "Empty." text appears when no items are left.
TEST(CorpseContent, CoinLineItemsInRowsOfFiveOrEmpty) {
  HudTree closed;
  const CorpseLootState none;
  closed.build([&](engine::Deferred& commands, engine::Entity content) {
    build_corpse_content(commands, content, none);
  });
  EXPECT_TRUE(closed.children(closed.content).empty());

  CorpseLootState coins_only;
  coins_only.corpse_id = 4;
  coins_only.coins = 3;
  HudTree looted;
  looted.build([&](engine::Deferred& commands, engine::Entity content) {
    build_corpse_content(commands, content, coins_only);
  });
  // Both lines appear together: the coins are already in the purse, so they do not count as
  // something left to take.
  EXPECT_THAT(looted.texts(), ElementsAre("Looted 3c to your purse.", "Empty."));

  CorpseLootState items;
  items.corpse_id = 4;
  // The cheese is item 5, the first of the second row, and shows that indices run on across rows.
  // Only item 0 has an amount above 1.
  for (int i = 0; i < 7; ++i)
    items.items.push_back(*stack(i == 5 ? "Cheese" : "Bread", i == 0 ? 3 : 1));
  HudTree tree;
  tree.build([&](engine::Deferred& commands, engine::Entity content) {
    build_corpse_content(commands, content, items);
  });
  const auto parts = tree.children(tree.content);
  // Two item rows and the hint. With zero coins the coin line is left out and does not shift the
  // rows.
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(tree.children(parts[0]).size(), 5u);
  const auto second = tree.children(parts[1]);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(tree.get<CorpseSlot>(second[0]).index, 5u);
  EXPECT_EQ(tree.get<TooltipItem>(second[0]).name, "Cheese");
  // Taking loot costs nothing, so the tooltip has no price footer as it would at a vendor.
  EXPECT_EQ(tree.get<TooltipItem>(second[0]).footer, "");
  EXPECT_EQ(tree.get<engine::UiText>(parts[2]).text, "click an item to take it");
  // Five items in the row but a single text, as the four single items show no count.
  EXPECT_THAT(tree.texts(parts[0]), ElementsAre("3"));
}

}  // namespace
}  // namespace client
