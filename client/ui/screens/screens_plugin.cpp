/*
 * Assembles the menu from a table that pairs each state with the function adding its screen. The
 * build walks the table twice: first to register the common teardown on leaving each state, then,
 * after the shared per-frame systems, to let each screen add its own.
 */
#include "client/ui/screens/screens_plugin.hpp"

#include "client/app/app_state.hpp"
#include "client/ui/screens/accounts.hpp"
#include "client/ui/screens/characters.hpp"
#include "client/ui/screens/create.hpp"
#include "client/ui/screens/info.hpp"
#include "client/ui/screens/intro.hpp"
#include "client/ui/screens/join.hpp"
#include "client/ui/screens/login.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/screens/settings.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/state.hpp"

namespace client {

namespace {

struct Screen {
  // The state whose exit takes the screen down; the add function names its own states, so the two
  // must agree.
  AppState state;
  void (*add)(engine::App& app);
};

// Every menu screen with the state that shows it; a new screen is one more line here.
constexpr Screen SCREENS[] = {
    {AppState::Intro, &add_intro_screen},
    {AppState::JoinServer, &add_join_screen},
    {AppState::Login, &add_login_screen},
    {AppState::Characters, &add_characters_screen},
    {AppState::CreateCharacter, &add_create_screen},
    {AppState::Settings, &add_settings_screen},
    {AppState::Info, &add_info_screen},
    {AppState::Accounts, &add_accounts_screen},
};

}  // namespace

void ScreensPlugin::build(engine::App& app) {
  // A TextFocus already inserted elsewhere is kept.
  app.insert_resource_if_absent(TextFocus{});
  for (const Screen& screen : SCREENS)
    app.add_systems(engine::on_exit(screen.state), engine::system<&despawn_menu>());
  // Registered once without a run condition, so the screens need not add them themselves.
  app.add_systems(engine::Update, engine::system<&text_field_system>(),
                  engine::system<&button_hover_system>(), engine::system<&update_notice>());
  for (const Screen& screen : SCREENS)
    screen.add(app);
}

}  // namespace client
