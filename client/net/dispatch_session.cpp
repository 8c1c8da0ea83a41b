// The connection, the account and its characters: what the menu screens show.

#include <fmt/format.h>

#include <utility>

#include "client/net/dispatch_handlers.hpp"
#include "shared/net/protocol.hpp"

namespace client::dispatch {

namespace {

// Login and account creation end alike: the account's data is replaced whole and the notice of an
// earlier attempt goes.
void take_account(DispatchTargets& t, std::vector<shared::CharacterSummary> characters, bool is_admin,
                  uint32_t max_characters) {
  Session& session = *t.session;
  session.characters = std::move(characters);
  session.is_admin = is_admin;
  session.max_characters = max_characters;
  session.revision += 1;
  session.notice.clear();
  // Only from the login screen, so that a reply arriving in another state does not move the
  // player.
  if (t.state() == AppState::Login) t.next_state->set(AppState::Characters);
}

void show_notice(DispatchTargets& t, std::string text) {
  t.session->notice = std::move(text);
}

}  // namespace

void handle(DispatchTargets& t, sm::ConnectOk m) {
  if (m.protocol_version != shared::net::PROTOCOL_VERSION) {
    // disconnect() leaves the error field alone. The text set after it makes dispatch_net drop the
    // rest of the batch and, on its next run, report a lost connection with that text.
    t.net->disconnect();
    t.net->set_error(fmt::format("Version mismatch (server {}, client {}) \u2014 update the client",
                                 m.protocol_version, shared::net::PROTOCOL_VERSION));
    return;
  }
  start_clean_world(t);
  t.session->account_creation_open = m.account_creation_open;
  show_notice(t, "Connected.");
}

void handle(DispatchTargets& t, sm::ConnectFail m) {
  show_notice(t, std::move(m.reason));
}

void handle(DispatchTargets& t, sm::LoginOk m) {
  take_account(t, std::move(m.characters), m.is_admin, m.max_characters);
}

void handle(DispatchTargets& t, sm::LoginFail m) {
  show_notice(t, std::move(m.reason));
}

void handle(DispatchTargets& t, sm::CreateAccountOk m) {
  take_account(t, std::move(m.characters), m.is_admin, m.max_characters);
}

void handle(DispatchTargets& t, sm::CreateAccountFail m) {
  show_notice(t, std::move(m.reason));
}

void handle(DispatchTargets& t, sm::AdminStatus m) {
  t.session->is_admin = m.is_admin;
  // Reading first keeps the HUD flags from being marked changed when the window is already closed.
  if (!m.is_admin && t.hud.read().admin) t.hud->admin = false;
}

void handle(DispatchTargets& t, sm::PasswordChangeOk) {
  if (t.hud.read().pw_change) t.hud->pw_change = false;
  show_notice(t, "Password changed.");
  push_private(*t.chat, *t.extras, "Password changed.");
}

void handle(DispatchTargets& t, sm::PasswordChangeFail m) {
  // Copied here and moved only in the next call; the other way round the notice would get a
  // moved-from string.
  show_notice(t, m.reason);
  push_private(*t.chat, *t.extras, std::move(m.reason));
}

void handle(DispatchTargets& t, sm::AdminAccounts m) {
  t.admin_accounts->accounts = std::move(m.accounts);
  t.admin_accounts->revision += 1;
}

void handle(DispatchTargets& t, sm::AdminActionFail m) {
  show_notice(t, m.reason);
  push_private(*t.chat, *t.extras, std::move(m.reason));
}

// Unlike take_account this leaves the notice standing, so "Character deleted" stays readable when
// a fresh list follows.
void handle(DispatchTargets& t, sm::CharacterList m) {
  Session& session = *t.session;
  session.characters = std::move(m.characters);
  session.max_characters = m.max_characters;
  session.unlocked_classes = std::move(m.unlocked_classes);
  session.revision += 1;
}

void handle(DispatchTargets& t, sm::CreateCharacterOk) {
  t.session->notice.clear();
  // Nothing in the reply itself is used; the session's list changes only when a CharacterList
  // message arrives, which this request asks for.
  t.net->send(shared::client_message::ListCharacters{});
  if (t.state() == AppState::CreateCharacter) t.next_state->set(AppState::Characters);
}

void handle(DispatchTargets& t, sm::CreateCharacterFail m) {
  show_notice(t, std::move(m.reason));
}

void handle(DispatchTargets& t, sm::SelectCharacterOk) {
  // While left_world is set, the chat and world handlers discard what they get, so it must be
  // cleared before the chosen character's first snapshot is handled.
  if (t.session.read().left_world) t.session->left_world = false;
  if (t.state() == AppState::Characters) t.next_state->set(AppState::Game);
}

void handle(DispatchTargets& t, sm::SelectCharacterFail m) {
  show_notice(t, std::move(m.reason));
}

void handle(DispatchTargets& t, sm::DeleteCharacterOk) {
  show_notice(t, "Character deleted");
}

void handle(DispatchTargets& t, sm::DeleteCharacterFail m) {
  show_notice(t, std::move(m.reason));
}

}  // namespace client::dispatch
