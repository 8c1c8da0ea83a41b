#include "client/ui/hud/hud_plugin.hpp"

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/ui/hud/admin_state.hpp"
#include "client/ui/hud/hud_state.hpp"

namespace client {

namespace {

// What one stay in the game left in the HUD; the world's own resets are the world's.
void reset_hud_stay(engine::Resource<WorldLabels> labels, engine::Resource<AdminState> admin) {
  labels->labels.clear();
  admin->built_tab = ADMIN_TAB_NONE;  // the window rebuilds its tab when next opened
}

}  // namespace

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
  app.add_systems(engine::on_exit(AppState::Game), engine::system<&reset_hud_stay>());
}

}  // namespace client
