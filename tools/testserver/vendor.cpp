/*
 * Answers a player's requests to open a vendor, buy, sell and buy back. Each request first checks
 * that the NPC is in reach, then validates everything, and only then changes coins and inventory,
 * so a refusal leaves both as they were. Goods come from a table built once from the item
 * definitions and shared by all players, while the buyback lists belong to the player, one per
 * vendor. A completed trade is answered with the player's new data and the vendor's refreshed
 * stock.
 */
#include "tools/testserver/vendor.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "shared/items.hpp"
#include "shared/prices.hpp"
#include "tools/testserver/coins.hpp"
#include "tools/testserver/reach.hpp"

namespace testserver {

namespace cm = shared::client_message;
namespace sm = shared::server_message;

namespace {

constexpr const char* NOT_ENOUGH_COINS = "Not enough coins";
constexpr const char* INVENTORY_FULL = "Inventory full";
constexpr const char* CANNOT_BE_SOLD = "This item cannot be sold";
constexpr const char* TOO_FAR = "Too far away";

// Names are looked up as text, and one that matches no item and has no base price would be offered
// for 0, so spelling matters here.
constexpr const char* WEAPON_GOODS[] = {"Bread",     "Cheese",   "Axe_01",    "Pickaxe_01",    "Sword_04",
                                        "Dagger_04", "Staff_04", "Shield_04", "Cloth_Chest_04"};

// Amounts are for one deed: two of House_Deed take 200 Log_01 and 80 Stone_01.
struct DeedCost {
  const char* deed;
  int32_t logs;
  int32_t stones;
};

// Buildings are paid for in materials alone.
constexpr DeedCost DEED_COSTS[] = {
    {"House_Deed", 100, 40},
    {"Chapel_Deed", 150, 500},
    {"Tavern_Deed", 350, 100},
};

// Shown for its looks, never sold.
constexpr const char* DISPLAY_PIECE = "Plate_Chest_20";

using Family = bool (*)(const shared::ItemDef&);

// `id` is the NPC id under which the goods are filed. `sells` is a plain function pointer, so the
// lambdas in the table cannot capture anything.
struct GearVendor {
  const char* id;
  Family sells;
};

bool armour_of(const shared::ItemDef& item, shared::ArmorKind kind) {
  return item.armor_kind == kind;
}

// Each gear vendor sells one family of the generated gear, every level of it.
constexpr GearVendor GEAR_VENDORS[] = {
    {"vendor_cloth", [](const shared::ItemDef& i) { return armour_of(i, shared::ArmorKind::Cloth); }},
    {"vendor_leather", [](const shared::ItemDef& i) { return armour_of(i, shared::ArmorKind::Leather); }},
    {"vendor_studded", [](const shared::ItemDef& i) { return armour_of(i, shared::ArmorKind::Studded); }},
    {"vendor_chain", [](const shared::ItemDef& i) { return armour_of(i, shared::ArmorKind::Chain); }},
    {"vendor_splint", [](const shared::ItemDef& i) { return armour_of(i, shared::ArmorKind::Splint); }},
    {"vendor_plate", [](const shared::ItemDef& i) { return armour_of(i, shared::ArmorKind::Plate); }},
    {"vendor_cloak", [](const shared::ItemDef& i) { return i.equip_slot == "Back"; }},
    {"vendor_shield", [](const shared::ItemDef& i) { return i.hand == shared::HandKind::Shield; }},
    {VENDOR_ID,
     [](const shared::ItemDef& i) {
       // This family is only a part of what VENDOR_ID offers; all_goods() sends it through
       // weapon_goods(), which adds the rest.
       return i.hand == shared::HandKind::Sword || i.hand == shared::HandKind::Dagger ||
              i.hand == shared::HandKind::Staff;
     }},
};

std::vector<shared::StockEntry> family_goods(Family sells) {
  std::vector<shared::StockEntry> goods;
  for (const shared::ItemDef& item : shared::ALL_ITEMS()) {
    if (item.kind == shared::ItemKind::Gear && sells(item)) {
      goods.push_back(
          shared::StockEntry{item.name, static_cast<int32_t>(shared::vendor_price(item)), true, {}});
    }
  }
  return goods;
}

// Clamps instead of wrapping: 3,000,000,000 becomes 2,147,483,647, where a bare cast would turn it
// negative.
int32_t price_field(int64_t copper) {
  return static_cast<int32_t>(std::clamp<int64_t>(copper, 0, std::numeric_limits<int32_t>::max()));
}

shared::StockEntry priced(std::string_view name, bool buyable) {
  const shared::ItemDef* item = shared::item_by_name(name);
  // A base price wins over the computed one. The argument of value_or is evaluated either way, so
  // the null check is needed even for names that have a base price.
  const int64_t price =
      shared::base_buy_price(name).value_or(item == nullptr ? 0 : shared::vendor_price(*item));
  return shared::StockEntry{std::string(name), price_field(price), buyable, {}};
}

// The weapon vendor also keeps the basics, a few pieces to start with and the building deeds.
std::vector<shared::StockEntry> weapon_goods(Family weapons) {
  std::vector<shared::StockEntry> goods;
  for (const char* name : WEAPON_GOODS)
    goods.push_back(priced(name, true));
  for (shared::StockEntry& weapon : family_goods(weapons)) {
    // A weapon already listed by hand keeps its earlier place and its price from priced(); adding
    // it again would show it twice.
    const bool listed = std::any_of(goods.begin(), goods.end(), [&](const shared::StockEntry& line) {
      return line.item_name == weapon.item_name;
    });
    if (!listed) goods.push_back(std::move(weapon));
  }
  // The copper cost is 0, so the coin check in a purchase passes and only `cost_items` decides.
  for (const DeedCost& cost : DEED_COSTS) {
    goods.push_back(
        shared::StockEntry{cost.deed, 0, true, {{"Log_01", cost.logs}, {"Stone_01", cost.stones}}});
  }
  // It is in the stock for the client to show, but a purchase is refused because it is not
  // buyable.
  goods.push_back(priced(DISPLAY_PIECE, false));
  return goods;
}

const std::map<std::string, std::vector<shared::StockEntry>, std::less<>>& all_goods() {
  // Built on the first call and never changed afterwards, so the spans and pointers handed out
  // stay valid. The transparent comparator allows lookups by string_view without making a string.
  static const std::map<std::string, std::vector<shared::StockEntry>, std::less<>> goods = [] {
    std::map<std::string, std::vector<shared::StockEntry>, std::less<>> all;
    for (const GearVendor& vendor : GEAR_VENDORS) {
      all[vendor.id] =
          std::string_view(vendor.id) == VENDOR_ID ? weapon_goods(vendor.sells) : family_goods(vendor.sells);
    }
    return all;
  }();
  return goods;
}

// Null covers both an unknown vendor, whose goods are empty, and an item this vendor does not
// list.
const shared::StockEntry* stock_line(std::string_view npc_id, std::string_view item_name) {
  for (const shared::StockEntry& line : goods_of(npc_id)) {
    if (line.item_name == item_name) return &line;
  }
  return nullptr;
}

// Creates the list on first use, for callers that are about to change it; stock_for() only looks,
// so opening a vendor adds no empty entry.
std::vector<shared::BuybackEntry>& buyback_at(Player& player, std::string_view npc_id) {
  auto found = player.buyback.find(npc_id);
  if (found == player.buyback.end())
    found = player.buyback.emplace(std::string(npc_id), std::vector<shared::BuybackEntry>{}).first;
  return found->second;
}

// An NPC without goods gives an empty stock, not a refusal.
sm::VendorStock stock_for(Player& player, std::string_view npc_id) {
  const std::span<const shared::StockEntry> goods = goods_of(npc_id);
  sm::VendorStock stock;
  stock.npc_id = npc_id;
  stock.stock.assign(goods.begin(), goods.end());
  const auto kept = player.buyback.find(npc_id);
  if (kept != player.buyback.end()) stock.buyback = kept->second;
  return stock;
}

// BuyItemFail carries the refusal for every request here, including opening, selling and buying
// back.
Answers refused(std::string reason) {
  return {sm::BuyItemFail{std::move(reason)}};
}

// Call it after the trade is complete, as it copies the state of that moment. The stock goes along
// because the buyback list may have changed and later indexes refer to it.
Answers traded(Player& player, std::string_view npc_id) {
  return {player_data(player), stock_for(player, npc_id)};
}

// Trades happen with an NPC in reach; none means the player may trade there.
std::optional<std::string> out_of_reach(const World& world, const Player& player, std::string_view npc_id) {
  // An unknown NPC is answered just like a distant one. Callers rely on this check when they look
  // the NPC up again without testing for null.
  const shared::NpcSnapshot* npc = world.npc(npc_id);
  if (npc == nullptr || !within_reach(player.position, npc->position, VENDOR_REACH)) return TOO_FAR;
  return std::nullopt;
}

std::string display_name(std::string_view item_name) {
  const shared::ItemDef* item = shared::item_by_name(item_name);
  return item == nullptr ? std::string(item_name) : item->display_name;
}

}  // namespace

std::span<const shared::StockEntry> goods_of(std::string_view npc_id) {
  const auto found = all_goods().find(npc_id);
  if (found == all_goods().end()) return {};
  return found->second;
}

Answers answer(World& world, Player& player, const cm::OpenVendor& request) {
  if (auto reason = out_of_reach(world, player, request.npc_id)) return refused(std::move(*reason));
  return {stock_for(player, request.npc_id)};
}

Answers answer(World& world, Player& player, const cm::BuyItem& request) {
  if (auto reason = out_of_reach(world, player, request.vendor_id)) return refused(std::move(*reason));
  const shared::StockEntry* line = stock_line(request.vendor_id, request.item_name);
  if (line == nullptr || !line->buyable) return refused(CANNOT_BE_SOLD);
  // A negative amount would make the price negative and pay the player for buying.
  if (request.amount < 1) return refused("Nothing to buy");

  // Widened before multiplying: 30,000 copper times 100,000 pieces is 3,000,000,000, too much for
  // 32 bits.
  const int64_t price = int64_t{line->cost_copper} * request.amount;
  if (player.coins < price) return refused(NOT_ENOUGH_COINS);
  // Paid and received on a copy, so that a purchase happens whole or not at all; the paid materials may
  // free the room the goods need.
  shared::Inventory inventory = player.inventory;
  for (const auto& [material, per_item] : line->cost_items) {
    const int64_t needed = int64_t{per_item} * request.amount;
    // The limit protects the cast below: 5,000,000 of Chapel_Deed need 2,500,000,000 stones.
    // Counting on the copy also means that a material listed twice is not counted twice.
    if (needed > std::numeric_limits<int32_t>::max() || inventory.count_item(material) < needed) {
      return refused("Not enough " + display_name(material));
    }
    static_cast<void>(inventory.remove_item(material, static_cast<int32_t>(needed)));  // counted above
  }
  if (!inventory.add_item(request.item_name, request.amount)) return refused(INVENTORY_FULL);
  // The first change to the player; every refusal is behind us, and the copy replaces the
  // inventory in one move.
  player.inventory = std::move(inventory);
  player.coins -= price;
  return traded(player, request.vendor_id);
}

Answers answer(World& world, Player& player, const cm::SellItem& request) {
  if (auto reason = out_of_reach(world, player, request.vendor_id)) return refused(std::move(*reason));
  const shared::NpcSnapshot* npc = world.npc(request.vendor_id);
  // The index comes from the client and is checked before the slot is read. An NPC may be opened
  // without a shop, but it buys nothing.
  if (!npc->has_shop || request.index >= player.inventory.slots.size()) return refused(CANNOT_BE_SOLD);
  const std::optional<shared::ItemStack>& stack = player.inventory.slots[request.index];
  if (!stack) return refused(CANNOT_BE_SOLD);
  const std::optional<int64_t> anchor = shared::item_sell_anchor(stack->name);
  // A quarter of the anchor, multiplied before dividing: ten items at 3 give 30 / 4 = 7, where
  // dividing first would give 0. A single one at 3 is worth 0 and is refused, as is an item
  // without an anchor.
  const int64_t worth = anchor ? *anchor * stack->amount / 4 : 0;
  if (worth <= 0) return refused(CANNOT_BE_SOLD);

  player.coins = add_coins(player.coins, worth);
  std::vector<shared::BuybackEntry>& sold = buyback_at(player, request.vendor_id);
  // Newest first, so the resize below drops the oldest sale. The price is what the vendor just
  // paid.
  sold.insert(sold.begin(), shared::BuybackEntry{stack->name, stack->amount, price_field(worth)});
  if (sold.size() > BUYBACK_KEPT) sold.resize(BUYBACK_KEPT);
  // Last, because `stack` refers to this very slot and is still read for the buyback entry.
  player.inventory.slots[request.index].reset();
  return traded(player, request.vendor_id);
}

Answers answer(World& world, Player& player, const cm::VendorBuyback& request) {
  if (auto reason = out_of_reach(world, player, request.vendor_id)) return refused(std::move(*reason));
  std::vector<shared::BuybackEntry>& sold = buyback_at(player, request.vendor_id);
  if (request.index >= sold.size()) return refused("Nothing to buy back");
  // A copy, since erasing the entry would leave a reference pointing at the next one. The stack
  // comes back whole, never in part.
  const shared::BuybackEntry entry = sold[request.index];
  if (player.coins < entry.cost_copper) return refused(NOT_ENOUGH_COINS);
  // This works on the real inventory, not a copy, so room has to be certain before anything is
  // added or paid.
  if (!player.inventory.has_space_for(entry.item_name, entry.amount)) return refused(INVENTORY_FULL);
  static_cast<void>(player.inventory.add_item(entry.item_name, entry.amount));  // room was checked above
  player.coins -= entry.cost_copper;
  sold.erase(sold.begin() + static_cast<std::ptrdiff_t>(request.index));
  return traded(player, request.vendor_id);
}

}  // namespace testserver
