#include "tools/testserver/inventory.hpp"

#include <string>
#include <utility>

#include "shared/items.hpp"
#include "tools/testserver/coins.hpp"

namespace testserver {

namespace cm = shared::client_message;

namespace {

constexpr const char* OFF_HAND = "OffHand";

Answers current(const Player& player) {
  return {player_data(player)};
}

// The slot an item goes to: the one asked for when the class may wear it there, or with no slot asked the
// first free one it may take, else the first it may take at all (whose piece then comes off).
std::optional<shared::EquipSlot> target_slot(const Player& player, const std::string& item_name,
                                             const std::string& slot_key) {
  if (!slot_key.empty()) {
    const std::optional<shared::EquipSlot> slot = shared::equip_slot_from_key(slot_key);
    if (!slot || !shared::can_equip_in_slot(item_name, player.class_name, *slot)) return std::nullopt;
    return slot;
  }
  if (auto free =
          shared::empty_equipment_slot(player.equipment, item_name, player.class_name, std::nullopt)) {
    return free;
  }
  const std::optional<shared::SlotList> allowed =
      shared::valid_equipment_slots_for(item_name, player.class_name);
  if (!allowed) return std::nullopt;
  for (const shared::EquipSlot slot : *allowed) {
    if (slot != shared::EquipSlot::OffHand || !shared::offhand_blocked(player.equipment)) return slot;
  }
  return std::nullopt;
}

// A piece taken off goes back into the slot it frees when that is empty, else wherever it fits.
bool carry(shared::Inventory& inventory, std::string_view item_name, std::optional<uint64_t> freed) {
  if (freed && !inventory.slots[*freed]) {
    inventory.slots[*freed] = shared::ItemStack::make(item_name, 1);
    return inventory.slots[*freed].has_value();
  }
  return inventory.add_item(item_name, 1).ok();
}

}  // namespace

Answers answer(World&, Player& player, const cm::InventoryMove& request) {
  player.inventory.move_between_slots(request.from_slot, request.to_slot, request.amount);
  return current(player);
}

Answers answer(World& world, Player& player, const cm::UseItem& request) {
  if (request.index >= player.inventory.slots.size() || !player.inventory.slots[request.index]) {
    return current(player);
  }
  const std::string name = player.inventory.slots[request.index]->name;
  if (name == "Bread" || name == "Cheese") {
    player.inventory.remove_from_slot(request.index, 1);
    player.food_buff_end = world.now() + FOOD_BUFF_SECONDS;
    player.food_heal = name == "Bread" ? 2 : 4;
  } else if (name == "GoldCoin") {
    const int32_t amount = player.inventory.slots[request.index]->amount;
    player.inventory.slots[request.index].reset();
    player.coins = add_coins(player.coins, amount);
  }
  return current(player);
}

Answers answer(World&, Player& player, const cm::EquipItem& request) {
  if (request.index >= player.inventory.slots.size() || !player.inventory.slots[request.index]) {
    return current(player);
  }
  const std::string item_name = player.inventory.slots[request.index]->name;
  const std::optional<shared::EquipSlot> slot = target_slot(player, item_name, request.equipment_slot);
  if (!slot) return current(player);
  const std::string key(shared::equip_slot_key(*slot));
  if (*slot == shared::EquipSlot::OffHand && shared::offhand_blocked(player.equipment))
    return current(player);

  // Worked out on copies: either the piece goes on and everything it displaces fits into the inventory, or
  // nothing changes.
  shared::Inventory inventory = player.inventory;
  shared::EquipmentMap equipment = player.equipment;
  inventory.remove_from_slot(request.index, 1);
  if (const auto worn = equipment.find(key); worn != equipment.end()) {
    if (!carry(inventory, worn->second, request.index)) return current(player);
  }
  equipment[key] = item_name;
  if (shared::offhand_blocked(equipment)) {
    if (const auto off = equipment.find(OFF_HAND); off != equipment.end()) {
      if (!carry(inventory, off->second, request.index)) return current(player);
      equipment.erase(off);
    }
  }
  player.inventory = std::move(inventory);
  player.equipment = std::move(equipment);
  return current(player);
}

Answers answer(World&, Player& player, const cm::UnequipItem& request) {
  const auto worn = player.equipment.find(request.equipment_slot);
  if (worn == player.equipment.end() || !player.inventory.add_item(worn->second, 1)) return current(player);
  player.equipment.erase(worn);
  return current(player);
}

Answers answer(World&, Player& player, const cm::MoveEquipment& request) {
  const std::optional<shared::EquipSlot> from = shared::equip_slot_from_key(request.from_slot);
  const std::optional<shared::EquipSlot> to = shared::equip_slot_from_key(request.to_slot);
  const auto moving = player.equipment.find(request.from_slot);
  if (!from || !to || from == to || moving == player.equipment.end()) return current(player);
  if (!shared::can_equip_in_slot(moving->second, player.class_name, *to)) return current(player);

  shared::EquipmentMap equipment = player.equipment;
  const std::string item_name = moving->second.str();
  equipment.erase(request.from_slot);
  // A piece already worn at the target trades places with the moving one, where it may go there.
  if (const auto occupant = equipment.find(request.to_slot); occupant != equipment.end()) {
    if (!shared::can_equip_in_slot(occupant->second, player.class_name, *from)) return current(player);
    equipment[request.from_slot] = occupant->second;
  }
  equipment[request.to_slot] = item_name;
  if (shared::offhand_blocked(equipment) && equipment.contains(OFF_HAND)) return current(player);
  player.equipment = std::move(equipment);
  return current(player);
}

}  // namespace testserver
