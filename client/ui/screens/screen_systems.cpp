/*
 * Registers the menu screens' systems in one function, grouped by when they run. Resources go in
 * first, then the systems that build a screen on entering its state, those that clear it on
 * leaving, and the per-frame ones. Apart from the text fields, button hover and notice line, each
 * per-frame system is tied to its own state, so an inactive screen costs no work and reads no
 * input.
 */
#include "client/ui/screens/screen_systems.hpp"

#include "client/app_state.hpp"
#include "client/dispatch.hpp"
#include "client/net.hpp"
#include "client/state.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/screens/accounts.hpp"
#include "client/ui/screens/characters.hpp"
#include "client/ui/screens/create.hpp"
#include "client/ui/screens/info.hpp"
#include "client/ui/screens/info_stage.hpp"
#include "client/ui/screens/intro.hpp"
#include "client/ui/screens/join.hpp"
#include "client/ui/screens/login.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/screens/model_browser.hpp"
#include "client/ui/screens/password.hpp"
#include "client/ui/screens/settings.hpp"
#include "client/ui/text_focus.hpp"
#include "client/ui/widgets.hpp"
#include "engine/app/state.hpp"

namespace client {

namespace {

using engine::on_enter;
using engine::on_exit;
using engine::system;

// The states whose exit runs despawn_menu. A new menu state needs an entry here as well as its own
// enter and update systems, or this function registers no teardown for it.
constexpr AppState MENU_STATES[] = {AppState::Intro,      AppState::JoinServer,      AppState::Login,
                                    AppState::Characters, AppState::CreateCharacter, AppState::Settings,
                                    AppState::Info,       AppState::Accounts};

}  // namespace

void add_screen_systems(engine::App& app) {
  // Each default goes in only if the resource is not there yet, so a value set before this call
  // survives, such as another PublicServer host.
  app.insert_resource_if_absent(InfoState{});
  app.insert_resource_if_absent(InfoStage{});
  app.insert_resource_if_absent(ModelBrowser{});
  app.insert_resource_if_absent(AdminAccounts{});
  app.insert_resource_if_absent(PublicServer{});
  app.insert_resource_if_absent(HudFlags{});
  app.insert_resource_if_absent(TextFocus{});

  app.add_systems(on_enter(AppState::Intro), system<&setup_intro>());
  app.add_systems(on_enter(AppState::JoinServer), system<&setup_join_server>());
  app.add_systems(on_enter(AppState::Login), system<&setup_login>());
  app.add_systems(on_enter(AppState::Characters), system<&setup_characters>());
  app.add_systems(on_enter(AppState::CreateCharacter), system<&setup_create_character>());
  app.add_systems(on_enter(AppState::Settings), system<&setup_settings>());
  app.add_systems(on_enter(AppState::Info), system<&setup_info>());
  app.add_systems(on_enter(AppState::Accounts), system<&setup_accounts>());

  // One shared teardown serves all menu states; the three exits below add what single screens must
  // undo besides.
  for (const AppState state : MENU_STATES)
    app.add_systems(on_exit(state), system<&despawn_menu>());
  app.add_systems(on_exit(AppState::JoinServer), system<&cleanup_join_server>());
  // Clears the dialog flag, which would otherwise bring the password dialog back on the next visit
  // to the character list.
  app.add_systems(on_exit(AppState::Characters), system<&close_pw_overlay>());
  app.add_systems(on_exit(AppState::Info), system<&cleanup_info>());

  // These carry no run condition, so they work in every state, also in those outside MENU_STATES.
  app.add_systems(engine::Update, system<&text_field_system>(), system<&button_hover_system>(),
                  system<&update_notice>());

  app.add_systems(engine::Update, system<&update_intro>().run_if(engine::in_state(AppState::Intro)));
  // After the poll and before the dispatcher, so that a failed connect shows as "Connection failed".
  // Screens also run without a connection (tests of the menus alone), so the two sets may be empty.
  app.declare_set<NetPollSet>().declare_set<DispatchSet>();
  // Of the systems added here, this is the only one placed against the network sets; the others
  // leave their order to them open.
  app.add_systems(engine::Update,
                  system<&update_join_server>().after<NetPollSet>().before<DispatchSet>().run_if(
                      engine::in_state(AppState::JoinServer)));
  // The condition is attached to the group, so the three systems start and stop together with the
  // login state.
  app.add_systems(engine::Update, engine::SystemGroup(system<&update_login>(), system<&update_remember_dot>(),
                                                      system<&update_create_button>())
                                      .run_if(engine::in_state(AppState::Login)));
  // The dialog's two systems run beside the character list, as the dialog is an overlay on that
  // screen and not a state of its own.
  app.add_systems(engine::Update,
                  engine::SystemGroup(system<&update_characters>(), system<&ensure_pw_change>(),
                                      system<&pw_change_system>())
                      .run_if(engine::in_state(AppState::Characters)));
  app.add_systems(engine::Update,
                  system<&update_create_character>().run_if(engine::in_state(AppState::CreateCharacter)));
  // Pairs the system that changes the options with the one that rewrites the captions showing
  // them.
  app.add_systems(engine::Update,
                  engine::SystemGroup(system<&update_settings>(), system<&update_settings_labels>())
                      .run_if(engine::in_state(AppState::Settings)));
  app.add_systems(engine::Update, system<&update_info>().run_if(engine::in_state(AppState::Info)));
  app.add_systems(engine::Update, system<&update_accounts>().run_if(engine::in_state(AppState::Accounts)));
}

}  // namespace client
