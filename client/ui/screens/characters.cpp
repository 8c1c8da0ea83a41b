#include "client/ui/screens/characters.hpp"

#include <fmt/format.h>

#include <utility>
#include <vector>

#include "client/app/app_state.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/screens/menu_actions.hpp"
#include "client/ui/screens/password.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/deferred.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/system_local.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/node.hpp"
#include "shared/messages.hpp"

namespace client {

namespace {

using engine::Val;

using CharacterRowPresses =
    engine::Query<const engine::PointerState, const CharacterRow, engine::Changed<engine::PointerState>>;
using CharacterListRoots = engine::Query<engine::Entity, engine::With<CharacterListRoot>>;

struct ActionButton {
  const char* caption;
  CharactersAction action;
};

void spawn_action_button(engine::Deferred& commands, engine::Entity parent, const ActionButton& button) {
  commands.insert(spawn_button(commands, parent, button.caption, ButtonLook::Bar), MenuButton{},
                  button.action);
}

void spawn_row(engine::Deferred& commands, engine::Entity list, std::size_t index,
               const shared::CharacterSummary& character, bool selected) {
  engine::UiNode node;
  node.width = Val::px(400.0f);
  node.height = Val::px(44.0f);
  node.padding = engine::UiRect::px(12.0f, 12.0f, 0.0f, 0.0f);
  node.align_items = engine::AlignItems::Center;
  const engine::Entity row = commands.spawn_child(
      list, engine::PointerState::None, CharacterRow{index}, node, engine::BorderRadius::all(4.0f),
      engine::BackgroundColor{selected ? BUTTON_PRESSED : BUTTON_IDLE});
  spawn_text(commands, row,
             fmt::format("{}  [{}]  Lv {}", character.name, character.class_name, character.level), 18.0f,
             menu_text());
}

const shared::CharacterSummary* selected_character(const Session& session) {
  return session.selected < session.characters.size() ? &session.characters[session.selected] : nullptr;
}

}  // namespace

std::string character_slot_line(std::size_t count, uint32_t max_characters) {
  if (max_characters == UNLIMITED_CHARACTERS) return fmt::format("Characters: {} (\u221E)", count);
  return fmt::format("Characters: {}/{}", count, max_characters);
}

void write_slot_lines(const Session& session,
                      engine::Query<engine::UiText, engine::With<CharacterSlotText>>& lines) {
  const std::string wanted = character_slot_line(session.characters.size(), session.max_characters);
  for (const auto& [text] : lines) {
    if (text.read().text != wanted) text->text = wanted;
  }
}

namespace {

void setup_characters(engine::Deferred commands, engine::Resource<NetClient> net,
                      engine::Resource<Session> session) {
  session->selected = NO_SELECTION;
  net->send(shared::client_message::ListCharacters{});

  const engine::Entity root = spawn_screen_root(commands);
  spawn_title(commands, root, "Characters", 48.0f);
  commands.insert(spawn_text(commands, root, {}, 15.0f, menu_text(0.75f)), CharacterSlotText{});

  engine::UiNode middle;
  middle.flex_direction = engine::FlexDirection::Row;
  middle.column_gap = Val::px(18.0f);
  middle.align_items = engine::AlignItems::Start;
  const engine::Entity middle_row = commands.spawn_child(root, middle);
  engine::UiNode list;
  list.flex_direction = engine::FlexDirection::Column;
  list.min_height = Val::px(180.0f);
  list.row_gap = Val::px(6.0f);
  commands.spawn_child(middle_row, CharacterListRoot{}, list);
  commands.insert(spawn_preview_frame(commands, middle_row, 288.0f), CharPreviewImage{});

  engine::UiNode buttons;
  buttons.flex_direction = engine::FlexDirection::Row;
  buttons.column_gap = Val::px(10.0f);
  const engine::Entity button_row = commands.spawn_child(root, buttons);
  std::vector<ActionButton> shown = {
      {"Join Server", CharactersAction::EnterWorld},
      {"Create New", CharactersAction::NewCharacter},
      {"Delete Selected", CharactersAction::DeleteSelected},
      {"Password", CharactersAction::OpenPasswordChange},
  };
  if (session->is_admin) shown.push_back({"Accounts", CharactersAction::OpenAccounts});
  shown.push_back({"Back", CharactersAction::Back});
  for (const ActionButton& button : shown)
    spawn_action_button(commands, button_row, button);

  spawn_notice(commands, root);
}

void rebuild_character_list(const CharacterListRoots& roots, engine::Query<const engine::Children>& children,
                            const Session& session, engine::Deferred& commands) {
  const auto root = roots.single();
  if (!root) return;
  const engine::Entity list = std::get<0>(*root);
  if (const auto current = children.get(list)) {
    for (const engine::Entity child : std::get<0>(*current).entities)
      commands.despawn_recursive(child);
  }
  if (session.characters.empty()) {
    spawn_text(commands, list, "No characters yet \u2014 create one!", 18.0f, menu_text(0.6f));
    return;
  }
  for (std::size_t i = 0; i < session.characters.size(); ++i) {
    spawn_row(commands, list, i, session.characters[i], i == session.selected);
  }
}

void update_characters(MenuPresses<CharactersAction> presses, CharacterRowPresses rows,
                       CharacterListRoots roots,
                       engine::Query<engine::UiText, engine::With<CharacterSlotText>> slot_lines,
                       engine::Query<const engine::Children> children, engine::Resource<NetClient> net,
                       engine::Resource<Session> session,
                       engine::Resource<engine::StateRequest<AppState>> next_state, engine::Deferred commands,
                       engine::Resource<HudFlags> flags, engine::SystemLocal<uint64_t> built_revision) {
  write_slot_lines(session.read(), slot_lines);

  bool selection_changed = false;
  for (const auto& [pointer, row] : rows) {
    if (pointer != engine::PointerState::Pressed) continue;
    session->selected = row.index;
    selection_changed = true;
  }

  for (const CharactersAction action : actions(presses)) {
    switch (action) {
      case CharactersAction::Back:
        next_state->set(AppState::Login);
        break;
      case CharactersAction::EnterWorld:
        if (const auto* character = selected_character(session.read())) {
          session->character_name = character->name;
          net->send(shared::client_message::SelectCharacter{.character_name = character->name});
        }
        break;
      case CharactersAction::NewCharacter:
        if (session.read().characters.size() < session.read().max_characters) {
          next_state->set(AppState::CreateCharacter);
        } else {
          session->notice = "No free character slots \u2014 a Small House adds 2.";
        }
        break;
      case CharactersAction::DeleteSelected:
        if (const auto* character = selected_character(session.read())) {
          net->send(shared::client_message::DeleteCharacter{.character_name = character->name});
          // A second press must not delete whichever character moves into this row.
          session->selected = NO_SELECTION;
          selection_changed = true;
        }
        break;
      case CharactersAction::OpenAccounts:
        if (session.read().is_admin) next_state->set(AppState::Accounts);
        break;
      case CharactersAction::OpenPasswordChange:
        flags->pw_change = true;
        break;
    }
  }

  if (session.read().revision != *built_revision) {
    *built_revision = session.read().revision;
    rebuild_character_list(roots, children, session.read(), commands);
  } else if (selection_changed) {
    rebuild_character_list(roots, children, session.read(), commands);
  }
}

}  // namespace

void add_characters_screen(engine::App& app) {
  app.insert_resource_if_absent(HudFlags{});
  app.add_systems(engine::on_enter(AppState::Characters), engine::system<&setup_characters>());
  app.add_systems(engine::Update,
                  engine::system<&update_characters>().run_if(engine::in_state(AppState::Characters)));
  add_password_dialog(app, AppState::Characters);
}

}  // namespace client
