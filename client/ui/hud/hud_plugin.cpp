#include "client/ui/hud/hud_plugin.hpp"

#include "client/app/state.hpp"
#include "client/ui/hud/admin_state.hpp"
#include "client/ui/hud/hud_state.hpp"

namespace client {

void HudPlugin::build(engine::App& app) {
  app.insert_resource_if_absent(ChatLog{});
  app.insert_resource_if_absent(ChatExtras{});
  app.insert_resource_if_absent(VendorShop{});
  app.insert_resource_if_absent(CorpseLootState{});
  app.insert_resource_if_absent(HouseChestState{});
  app.insert_resource_if_absent(WorldLabels{});
  app.insert_resource_if_absent(HudFlags{});
  app.insert_resource_if_absent(SelectedHouse{});
  app.insert_resource_if_absent(AdminState{});
}

}  // namespace client
