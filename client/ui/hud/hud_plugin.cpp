#include "client/ui/hud/hud_plugin.hpp"

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/ui/hud/admin_state.hpp"
#include "client/ui/hud/doll/paperdoll_stage.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/resource.hpp"

namespace client {

namespace {

// What one stay in the game left in the HUD; the next stay starts without it.
void reset_hud(engine::Resource<WorldLabels> labels, engine::Resource<SelectedHouse> selected,
               engine::Resource<TextFocus> focus) {
  labels->labels.clear();
  selected->tile.reset();
  focus->field.reset();
}

// The chosen tab stays; the window rebuilds it when next opened.
void reset_admin_window(engine::Resource<AdminState> admin) {
  admin->built_tab = ADMIN_TAB_NONE;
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
  app.insert_resource_if_absent(TextFocus{});
  app.insert_resource_if_absent(PaperdollStage{});
  app.add_systems(engine::on_exit(AppState::Game), engine::system<&reset_hud>(),
                  engine::system<&reset_admin_window>());
}

}  // namespace client
