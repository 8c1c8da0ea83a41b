#include "client/ui/hud/hud_plugin.hpp"

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/ui/hud/admin_state.hpp"
#include "client/ui/hud/chat.hpp"
#include "client/ui/hud/doll/paperdoll_stage.hpp"
#include "client/ui/hud/gather_bar.hpp"
#include "client/ui/hud/hover.hpp"
#include "client/ui/hud/hud_input.hpp"
#include "client/ui/hud/hud_schedule.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/icon_paths.hpp"
#include "client/ui/hud/pause.hpp"
#include "client/ui/hud/setup.hpp"
#include "client/ui/hud/window_kind.hpp"
#include "client/ui/screens/password.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/world/input_order.hpp"
#include "engine/app/state.hpp"

namespace client {

namespace {

// In this order; each only when no earlier plugin put it there. The two tuning resources join the list,
// before the paperdoll stage, with the systems that use them.
void insert_hud_resources(engine::App& app) {
  app.insert_resource_if_absent(HeldItem{});
  app.insert_resource_if_absent(VendorUi{});
  app.insert_resource_if_absent(UiHovered{});
  app.insert_resource_if_absent(ChatLog{});
  app.insert_resource_if_absent(ChatExtras{});
  app.insert_resource_if_absent(ChatPinned{});
  app.insert_resource_if_absent(FpsMode{});
  app.insert_resource_if_absent(Dragging{});
  app.insert_resource_if_absent(WindowPositions{});
  app.insert_resource_if_absent(VendorShop{});
  app.insert_resource_if_absent(CorpseLootState{});
  app.insert_resource_if_absent(HouseChestState{});
  app.insert_resource_if_absent(WorldLabels{});
  app.insert_resource_if_absent(HudFlags{});
  app.insert_resource_if_absent(SelectedHouse{});
  app.insert_resource_if_absent(AdminState{});
  app.insert_resource_if_absent(PaperdollStage{});
  // The tear-down clears the focus; a HUD built without the screens still has one to clear.
  app.insert_resource_if_absent(TextFocus{});
}

}  // namespace

void HudPlugin::build(engine::App& app) {
  insert_hud_resources(app);
  app.add_systems(engine::on_enter(AppState::Game), engine::system<&setup_hud>());
  app.add_systems(engine::on_exit(AppState::Game), engine::system<&teardown_hud>());

  app.declare_set<HudSystemsA>();
  app.declare_set<HudSystemsB>();
  app.declare_set<HudSystemsC>();
  app.declare_set<HudSystemsD>();
  // The HUD's input sees this frame's pick and comes before the chat's, so that an Escape that closes the
  // chat does nothing else; the chat reads what the text fields typed this frame.
  add_hud_systems<HudSystemsA>(
      app, engine::SystemGroup(
               engine::system<&apply_icon_paths>(), engine::system<&ui_hover_system>().in_set<HudHoverSet>(),
               engine::system<&hud_input_system>().in_set<HudInputSet>().after<PickSet>(),
               engine::system<&chat_input_system>().after<&hud_input_system>().after<&text_field_system>(),
               engine::system<&update_chat_log>(), engine::system<&chat_scroll_system>(),
               engine::system<&chat_scrollbar_system>(), engine::system<&gather_bar_system>(),
               engine::system<&ensure_pause_menu>(), engine::system<&pause_menu_system>()));
  add_hud_systems<HudSystemsB>(
      app, engine::SystemGroup(engine::system<&ensure_pw_change>(), engine::system<&pw_change_system>(),
                               engine::system<&admin_visibility_system>(),
                               engine::system<&game_field_capture>().after<&text_field_system>()));
  add_hud_systems<HudSystemsD>(app, engine::SystemGroup(engine::system<&hud_fx_system>()));
}

}  // namespace client
