#include "client/ui/screens/screens_plugin.hpp"

#include "client/app/state.hpp"
#include "client/ui/screens/screen_systems.hpp"

namespace client {

void ScreensPlugin::build(engine::App& app) {
  app.insert_resource_if_absent(AdminAccounts{});
  add_screen_systems(app);
}

}  // namespace client
