#include "client/ui/screens/screens_plugin.hpp"

#include "client/state.hpp"

namespace client {

void ScreensPlugin::build(engine::App& app) { app.insert_resource_if_absent(AdminAccounts{}); }

}  // namespace client
