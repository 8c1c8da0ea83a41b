#pragma once
// The components by which the click, drop and tooltip systems find the item windows' nodes. The windows put
// them on; nothing else marks a node as a slot.

#include <cstddef>
#include <cstdint>
#include <string>

#include "client/ui/hud/hud_state.hpp"
#include "shared/equipment.hpp"

namespace client {

struct InvSlot {
  std::size_t index = 0;
};
struct ChestSlot {
  std::size_t index = 0;
};
struct HouseChestSlot {
  std::size_t index = 0;
};
// Into the open corpse's item list, which the server renumbers after every loot.
struct CorpseSlot {
  std::size_t index = 0;
};
struct EquipSlotButton {
  shared::EquipSlot slot = shared::EquipSlot::MainHand;
};
struct VendorItemButton {
  std::string item_name;
};
struct BuybackSlot {
  std::size_t index = 0;
};
struct VendorTabButton {
  uint8_t tab = VENDOR_TAB_BUY;
};
// The drop areas of the vendor's sale, the trade chest and the house chest.
struct SellPane {};
struct ChestPane {};
struct HouseChestPane {};
// `deposit`: true puts coins into the chest, false takes them out. The server moves what it can.
struct ChestCoinButton {
  int64_t amount = 0;
  bool deposit = false;
};
struct HouseChestCoinButton {
  int64_t amount = 0;
  bool deposit = false;
};
// A node that shows a known item; `footer` goes under the item's tooltip (empty for slots and tiles).
struct TooltipItem {
  std::string name;
  std::string footer;
};
// A fixed tooltip of a node that shows no item.
struct TooltipText {
  std::string text;
};
struct TooltipRoot {};
struct TooltipBox {};
struct HeldItemVisual {};
// The image nodes that show the paperdoll's render, and the paperdoll stage's camera, light and model.
struct PaperdollImage {};
struct PaperdollEntity {};

}  // namespace client
