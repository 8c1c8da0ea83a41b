#include "client/ui/screens/accounts.hpp"

#include <fmt/format.h>

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "shared/messages.hpp"

namespace client {

namespace {

using engine::Val;

inline constexpr glm::vec4 ADMIN_COLOUR{0.2f, 0.6f, 0.7f, 1.0f};

// The account form's fields are smaller than the standard ones.
engine::Entity spawn_small_field(engine::Deferred& commands, engine::Entity parent, std::string placeholder,
                                 TextFieldKind kind) {
  return spawn_field(
      commands, parent,
      TextField{.value = {}, .placeholder = std::move(placeholder), .max_len = 32, .kind = kind},
      FieldLook{.width = 300.0f, .height = 34.0f, .padding = 8.0f, .font_size = 14.0f});
}

void spawn_account_row(engine::Deferred& commands, engine::Entity parent,
                       const shared::AdminAccountInfo& account) {
  engine::UiNode row;
  row.width = Val::px(360.0f);
  row.flex_direction = engine::FlexDirection::Row;
  row.column_gap = Val::px(8.0f);
  row.align_items = engine::AlignItems::Center;
  const engine::Entity row_entity = commands.spawn_child(parent, row);

  engine::UiNode label;
  label.flex_grow = 1.0f;
  commands.spawn_child(
      row_entity, label,
      engine::UiText{.text = fmt::format("{}{} ({} ch)", account.name, account.is_admin ? " [ADMIN]" : "",
                                         account.character_count),
                     .font_size = 14.0f,
                     .color = account.is_admin ? ADMIN_COLOUR : menu_text()});

  engine::UiNode button;
  button.padding = engine::UiRect::px(10.0f, 10.0f, 4.0f, 4.0f);
  const engine::Entity toggle = commands.spawn_child(
      row_entity, engine::PointerState::None, AcctGrantToggle{account.name, !account.is_admin}, button,
      engine::BorderRadius::all(4.0f), engine::BackgroundColor{BUTTON_IDLE});
  spawn_text(commands, toggle, account.is_admin ? "Revoke" : "Grant", 12.0f, menu_text());
}

void setup_accounts(engine::Deferred commands, engine::Resource<NetClient> net) {
  net->send(shared::client_message::AdminListAccounts{});

  const engine::Entity root = spawn_screen_root(commands);
  spawn_title(commands, root, "Manage Accounts", 48.0f);
  spawn_text(commands, root, "New account:", 14.0f, menu_text(0.6f));
  commands.insert(spawn_small_field(commands, root, "account name", TextFieldKind::Free), AcctNameField{});
  commands.insert(spawn_small_field(commands, root, "password", TextFieldKind::Masked), AcctPassField{});
  commands.insert(spawn_button(commands, root, "Create Account"), MenuButton{}, AccountsAction::AdminCreate);

  engine::UiNode list;
  list.flex_direction = engine::FlexDirection::Column;
  list.row_gap = Val::px(5.0f);
  list.min_height = Val::px(120.0f);
  list.margin = engine::UiRect::px(0.0f, 0.0f, 10.0f, 0.0f);
  commands.spawn_child(root, AccountListRoot{}, list);

  commands.insert(spawn_button(commands, root, "Back"), MenuButton{}, AccountsAction::Back);
  spawn_notice(commands, root);
}

void update_accounts(
    MenuPresses<AccountsAction> presses,
    engine::Query<const engine::PointerState, const AcctGrantToggle, engine::Changed<engine::PointerState>>
        toggles,
    engine::Query<const TextField, engine::With<AcctNameField>> name_fields,
    engine::Query<const TextField, engine::With<AcctPassField>> password_fields,
    engine::Query<engine::Entity, engine::With<AccountListRoot>> list_roots,
    engine::Query<const engine::Children> children, engine::Deferred commands,
    engine::Resource<Session> session, engine::Resource<NetClient> net,
    engine::Resource<const AdminAccounts> accounts,
    engine::Resource<engine::StateRequest<AppState>> next_state,
    engine::SystemLocal<uint64_t> built_revision) {
  // Rights can be lost while the screen is shown; nothing here is for anyone else.
  if (!session.read().is_admin) {
    next_state->set(AppState::Characters);
    return;
  }

  if (accounts->revision != *built_revision) {
    *built_revision = accounts->revision;
    for (const auto& [root] : list_roots) {
      if (const auto current = children.get(root)) {
        for (const engine::Entity child : std::get<0>(*current).entities)
          commands.despawn_recursive(child);
      }
      engine::UiNode container;
      container.flex_direction = engine::FlexDirection::Column;
      container.row_gap = Val::px(5.0f);
      const engine::Entity rows = commands.spawn_child(root, container);
      if (accounts->accounts.empty()) {
        spawn_text(commands, rows, "(no accounts)", 13.0f, menu_text(0.5f));
      }
      for (const shared::AdminAccountInfo& account : accounts->accounts)
        spawn_account_row(commands, rows, account);
    }
  }

  for (const auto& [pointer, toggle] : toggles) {
    if (pointer != engine::PointerState::Pressed) continue;
    net->send(shared::client_message::AdminSetAdmin{.account_name = toggle.account_name,
                                                    .is_admin = toggle.is_admin});
  }

  for (const AccountsAction action : actions(presses)) {
    switch (action) {
      case AccountsAction::Back:
        next_state->set(AppState::Characters);
        break;
      case AccountsAction::AdminCreate: {
        const std::string name = first_field_value(name_fields);
        const std::string password = first_field_value(password_fields);
        if (name.empty() || password.empty()) {
          session->notice = "Name and password required.";
          break;
        }
        net->send(shared::client_message::AdminCreateAccount{.account_name = name, .password = {password}});
        break;
      }
    }
  }
}

}  // namespace

void add_accounts_screen(engine::App& app) {
  app.insert_resource_if_absent(AdminAccounts{});
  app.add_systems(engine::on_enter(AppState::Accounts), engine::system<&setup_accounts>());
  app.add_systems(engine::Update,
                  engine::system<&update_accounts>().run_if(engine::in_state(AppState::Accounts)));
}

}  // namespace client
