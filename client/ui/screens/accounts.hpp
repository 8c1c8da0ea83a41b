#pragma once
// Account management for administrators: the server's account list with grant and revoke buttons, and the
// creation of new accounts. Rows are rebuilt only when a new list arrives.

#include <cstdint>
#include <string>

#include "client/app/app_state.hpp"
#include "client/net/net.hpp"
#include "client/app/state.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/ui/interaction.hpp"

namespace client {

struct AcctNameField {};
struct AcctPassField {};
struct AccountListRoot {};
struct AcctGrantToggle {
  std::string account_name;
  bool is_admin = false;  // the value to request
};

void setup_accounts(engine::Deferred commands, engine::Resource<NetClient> net);
void update_accounts(
    MenuPresses presses,
    engine::Query<const engine::PointerState, const AcctGrantToggle, engine::Changed<engine::PointerState>>
        toggles,
    engine::Query<const TextField, engine::With<AcctNameField>> name_fields,
    engine::Query<const TextField, engine::With<AcctPassField>> password_fields,
    engine::Query<engine::Entity, engine::With<AccountListRoot>> list_roots,
    engine::Query<const engine::Children> children, engine::Deferred commands,
    engine::Resource<Session> session, engine::Resource<NetClient> net,
    engine::Resource<const AdminAccounts> accounts,
    engine::Resource<engine::StateRequest<AppState>> next_state,
    engine::SystemLocal<uint64_t> built_revision);

}  // namespace client
