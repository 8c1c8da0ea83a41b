// The containers the player looks into: a vendor's shop, a corpse's loot and a house's chest.

#include <utility>

#include "client/net/dispatch_handlers.hpp"

namespace client::dispatch {

// The shop's contents only: the window is opened by the player's own click.
void handle(DispatchTargets& t, sm::VendorStock m) {
  VendorShop& shop = *t.shop;
  shop.npc_id = std::move(m.npc_id);
  shop.stock = std::move(m.stock);
  shop.buyback = std::move(m.buyback);
  shop.revision += 1;
}

void handle(DispatchTargets& t, sm::BuyItemFail m) {
  refuse_in_chat(t, std::move(m.reason));
}

void handle(DispatchTargets& t, sm::CorpseLoot m) {
  CorpseLootState& loot = *t.corpse_loot;
  loot.items = std::move(m.items);
  loot.corpse_id = m.corpse_id;
  loot.coins = m.coins;
  loot.revision += 1;
  if (t.hud.read().corpse != m.corpse_id) t.hud->corpse = m.corpse_id;
}

void handle(DispatchTargets& t, sm::CorpseLootFail m) {
  refuse_in_chat(t, std::move(m.reason));
}

void handle(DispatchTargets& t, sm::HouseChest m) {
  const shared::TileCoord tile{m.tx, m.ty};
  HouseChestState& chest = *t.house_chest;
  chest.tile = tile;
  chest.items = std::move(m.items);
  chest.coins = m.coins;
  chest.revision += 1;
  if (t.hud.read().house_chest != tile) t.hud->house_chest = tile;
}

void handle(DispatchTargets& t, sm::HouseChestFail m) {
  refuse_in_chat(t, std::move(m.reason));
}

}  // namespace client::dispatch
