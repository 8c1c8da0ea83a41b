/*
 * Places and demolishes buildings and serves the chests inside them. Placing and demolishing
 * finish their checks before they change the player's inventory or the list of houses, and then
 * call houses_changed. Chest requests share one path: open_chest finds the house and checks owner
 * and reach, change_chest runs the move, and chest_answer sends the contents with the player's
 * data. A House pointer leads into the world's list, so it must not be kept once a house is added
 * or removed.
 */
#include "tools/testserver/houses.hpp"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "shared/houses.hpp"
#include "shared/items.hpp"
#include "tools/testserver/containers.hpp"
#include "tools/testserver/reach.hpp"

namespace testserver {

namespace cm = shared::client_message;
namespace sm = shared::server_message;

namespace {

struct Refund {
  const char* item;
  int32_t amount;
};

// The same for every kind of building, as the demolition dialog tells the player.
constexpr Refund REFUNDS[] = {{"Log_01", 20}, {"Stone_01", 8}};

// The order must follow the enum, and the length decides which kinds can be placed at all.
constexpr const char* DEEDS[] = {"House_Deed", "Chapel_Deed", "Tavern_Deed"};  // by `HouseKind`

shared::Footprint footprint_of(const shared::HouseSnapshot& house) {
  // The size depends on the facing too, so both values are needed to get the same footprint as at
  // placement.
  const shared::HouseSize size = shared::house_size(house.kind, house.facing);
  return shared::Footprint{house.tx, house.ty, size.w, size.h};
}

// Distance from the player to the nearest point of the footprint, so that big buildings are reached at any
// side.
bool footprint_in_reach(const Player& player, const shared::Footprint& at, float reach) {
  // For a footprint of 4 by 3 at 10,10, a player at 16,11 is measured to 14,11, a distance of 2. A
  // player inside it is at distance 0.
  const shared::Vec2 nearest{
      std::clamp(player.position.x, static_cast<float>(at.tx), static_cast<float>(at.tx + at.w)),
      std::clamp(player.position.y, static_cast<float>(at.ty), static_cast<float>(at.ty + at.h))};
  return within_reach(player.position, nearest, reach);
}

bool owns(const Player& player, const House& house) {
  // Compares accounts, not character names, and ignores letter case.
  return ascii_lower(player.account) == ascii_lower(house.shown.owner);
}

// Which placement rule the spot breaks; asked only once the shared check has refused it.
std::string broken_rule(const shared::Footprint& at, const std::vector<shared::Footprint>& others) {
  // The first match names the refusal, so the order decides what the player reads when a spot
  // breaks several rules.
  if (shared::house_covers(at.tx, at.ty, at.w, at.h, shared::TRADE_CHEST_TILE.x,
                           shared::TRADE_CHEST_TILE.y)) {
    return "Too close to the trade chest";
  }
  for (const shared::TileCoord tile : shared::house_footprint(at.tx, at.ty, at.w, at.h)) {
    if (shared::tile_kind(tile.x, tile.y) != shared::TileKind::Grass) return "Buildings stand on grass only";
  }
  for (const shared::Footprint& other : others) {
    for (const shared::TileCoord tile : shared::house_footprint(at.tx, at.ty, at.w, at.h)) {
      if (shared::house_covers(other.tx, other.ty, other.w, other.h, tile.x, tile.y)) {
        return "Too close to another building";
      }
    }
    // A building that does not overlap is still too close when it stands on a tile of the ring
    // around the new one.
    for (const shared::TileCoord tile : shared::house_ring(at.tx, at.ty, at.w, at.h)) {
      if (shared::house_footprint_contains(other.tx, other.ty, other.w, other.h, tile.x, tile.y)) {
        return "Too close to another building";
      }
    }
  }
  // Reached by elimination: the shared check refused the spot and none of the rules above explains
  // it.
  return "Buildings must touch a road";
}

// The owner's house chest in reach at this tile, or the refusal.
std::variant<House*, Answers> open_chest(World& world, const Player& player, int32_t tx, int32_t ty) {
  House* house = world.house_at(tx, ty);
  // Ownership is asked before distance, so a stranger gets the same refusal from near and far.
  if (house == nullptr) return Answers{sm::HouseChestFail{"No house here"}};
  if (!owns(player, *house)) return Answers{sm::HouseChestFail{"This is not your house"}};
  if (!footprint_in_reach(player, footprint_of(house->shown), HOUSE_CHEST_REACH)) {
    return Answers{sm::HouseChestFail{"Too far away"}};
  }
  return house;
}

Answers chest_answer(const Player& player, const House& house) {
  return {sm::HouseChest{house.shown.tx, house.shown.ty, house.chest, house.coins}, player_data(player)};
}

// Runs one chest change for the owner; `change` says whether anything moved.
template <class Change>
Answers change_chest(World& world, Player& player, int32_t tx, int32_t ty, Change change) {
  auto opened = open_chest(world, player, tx, ty);
  if (auto* refusal = std::get_if<Answers>(&opened)) return std::move(*refusal);
  House& house = *std::get<House*>(opened);
  // A failed move reads as false, so its own reason, such as a full inventory or an empty slot,
  // becomes this one message.
  if (!change(house)) return {sm::HouseChestFail{"Nothing could be moved"}};
  return chest_answer(player, house);
}

}  // namespace

House new_house(shared::HouseSnapshot shown) {
  return House{std::move(shown), shared::Inventory::make(HOUSE_CHEST_SLOTS, HOUSE_CHEST_ROW), 0};
}

uint32_t houses_owned(const World& world, std::string_view account) {
  const std::string owner = ascii_lower(account);
  return static_cast<uint32_t>(
      std::count_if(world.houses().begin(), world.houses().end(), [&](const House& house) {
        // Chapels and taverns do not count, whoever owns them.
        return house.shown.kind == shared::HouseKind::House && ascii_lower(house.shown.owner) == owner;
      }));
}

Answers answer(World& world, Player& player, const cm::PlaceHouse& request) {
  // The kind comes from the client, so it is compared with the table's length before it picks a
  // deed. A negative value would turn into a huge index and be refused as well.
  const auto kind = static_cast<size_t>(request.kind);
  if (kind >= std::size(DEEDS)) return {sm::PlaceHouseFail{"No such building"}};
  const char* deed = DEEDS[kind];
  if (player.inventory.count_item(deed) < 1) {
    return {sm::PlaceHouseFail{"You need a " + shared::item_by_name(deed)->display_name}};
  }
  const shared::HouseSize size = shared::house_size(request.kind, request.facing);
  const shared::Footprint at{request.tx, request.ty, size.w, size.h};
  // Measured to the whole footprint, so a large building can be placed from any of its sides.
  if (!footprint_in_reach(player, at, HOUSE_REACH)) return {sm::PlaceHouseFail{"Too far away"}};
  // Every standing building counts, whatever its kind or owner.
  std::vector<shared::Footprint> others;
  for (const House& house : world.houses())
    others.push_back(footprint_of(house.shown));
  if (!shared::house_spot_valid(at.tx, at.ty, at.w, at.h, others))
    return {sm::PlaceHouseFail{broken_rule(at, others)}};

  // The deed is spent only here, after the last refusal, so a rejected spot costs nothing.
  static_cast<void>(player.inventory.remove_item(deed, 1));  // the deed was checked above
  world.houses().push_back(new_house(shared::HouseSnapshot{request.tx, request.ty, request.kind,
                                                           request.facing, player.account, player.name}));
  world.houses_changed();
  return {player_data(player)};
}

Answers answer(World& world, Player& player, const cm::DemolishHouse& request) {
  House* house = world.house_at(request.tx, request.ty);
  if (house == nullptr) return {sm::DemolishHouseFail{"No house here"}};
  if (!owns(player, *house)) return {sm::DemolishHouseFail{"Only the owner can demolish this house"}};
  // The chest goes with the house, so copper or even one filled slot stops the demolition.
  const bool chest_empty =
      house->coins == 0 && std::none_of(house->chest.slots.begin(), house->chest.slots.end(),
                                        [](const auto& slot) { return slot.has_value(); });
  if (!chest_empty) return {sm::DemolishHouseFail{"Empty the house chest first"}};
  // Refunds go into a copy: if the logs fit but the stones do not, the player's inventory is
  // untouched and the house stays.
  shared::Inventory inventory = player.inventory;
  for (const Refund& refund : REFUNDS) {
    if (!inventory.add_item(refund.item, refund.amount)) return {sm::DemolishHouseFail{"Inventory full"}};
  }
  player.inventory = std::move(inventory);
  // Subtracting the start of the list turns the pointer into an index. The erase moves later
  // houses, so house must not be used after it.
  world.houses().erase(world.houses().begin() + (house - world.houses().data()));
  world.houses_changed();
  return {player_data(player)};
}

Answers answer(World& world, Player& player, const cm::OpenHouseChest& request) {
  auto opened = open_chest(world, player, request.tx, request.ty);
  if (auto* refusal = std::get_if<Answers>(&opened)) return std::move(*refusal);
  // Opening leaves no mark on the house: every later deposit or withdrawal checks owner and reach
  // anew.
  return chest_answer(player, *std::get<House*>(opened));
}

Answers answer(World& world, Player& player, const cm::HouseChestDeposit& request) {
  return change_chest(world, player, request.tx, request.ty, [&](House& house) {
    // The index counts the player's slots here and the chest's slots in a withdrawal.
    return move_stack(player.inventory, request.index, request.amount, house.chest);
  });
}

Answers answer(World& world, Player& player, const cm::HouseChestWithdraw& request) {
  return change_chest(world, player, request.tx, request.ty, [&](House& house) {
    return move_stack(house.chest, request.index, request.amount, player.inventory);
  });
}

Answers answer(World& world, Player& player, const cm::HouseChestDepositCoins& request) {
  return change_chest(world, player, request.tx, request.ty,
                      [&](House& house) { return move_coins(player.coins, request.amount, house.coins); });
}

Answers answer(World& world, Player& player, const cm::HouseChestWithdrawCoins& request) {
  // Asking for more than there is takes the rest: with 40 copper in the house, a request for 100
  // moves 40. A request for 0 is answered as a failure.
  return change_chest(world, player, request.tx, request.ty,
                      [&](House& house) { return move_coins(house.coins, request.amount, player.coins); });
}

}  // namespace testserver
