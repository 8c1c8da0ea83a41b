#include "client/dev/dev_autologin.hpp"

#include <algorithm>
#include <string>

#include "engine/log/event.hpp"
#include "engine/log/span.hpp"
#include "shared/messages.hpp"

namespace client {

namespace {

namespace cm = shared::client_message;

// The credentials' character; else the first listed one; else the name a created character gets.
std::string wanted_character(const AutoLoginCredentials& credentials, const Session& session) {
  if (!credentials.character.empty()) return credentials.character;
  if (!session.characters.empty()) return session.characters.front().name;
  return std::string(AUTO_CHARACTER_NAME);
}

void enter_character(engine::Resource<AutoLogin>& auto_login, engine::Resource<NetClient>& net,
                     engine::Resource<Session>& session) {
  const std::string name = wanted_character(*auto_login.read().credentials, session.read());
  const auto& characters = session.read().characters;
  // Byte for byte: a name that differs only in letter case is another character.
  const auto found =
      std::find_if(characters.begin(), characters.end(),
                   [&name](const shared::CharacterSummary& entry) { return entry.name == name; });
  if (found != characters.end()) {
    if (auto_login.read().select_sent) return;
    session->character_name = name;
    session->selected = static_cast<std::size_t>(found - characters.begin());
    auto_login->select_sent = net->send(cm::SelectCharacter{.character_name = name});
    return;
  }
  if (auto_login.read().create_character_sent || characters.size() >= session.read().max_characters) return;
  // The client core asks for the list again once the character exists; it is selected from that list.
  auto_login->create_character_sent =
      net->send(cm::CreateCharacter{.character_name = name,
                                    .class_name = std::string(AUTO_CHARACTER_CLASS),
                                    .look = auto_login.read().look});
}

}  // namespace

void auto_connect(engine::Resource<const AutoLogin> auto_login, engine::Resource<NetClient> net) {
  // An empty span, so that the per-system timing layer shows one run it can be checked against.
  { const engine::log::ScopedSpan probe("system", "name", "probe_span"); }
  if (!auto_login->credentials || net.read().connecting() || net.read().connected()) return;
  engine::log::infof("client::dev_autologin", "[dev] auto-connecting to {}", auto_login->addr);
  net->connect(auto_login->addr);
}

void auto_login_system(engine::Resource<AutoLogin> auto_login, engine::Resource<NetClient> net,
                       engine::Resource<Session> session,
                       engine::Resource<const engine::CurrentState<AppState>> state,
                       engine::Resource<engine::StateRequest<AppState>> next_state) {
  const AutoLogin& progress = auto_login.read();
  if (!progress.credentials) return;
  const AutoLoginCredentials& credentials = *progress.credentials;
  const AppState current = state->value;
  const bool connected = net.read().connected();

  if (current == AppState::Intro) {
    next_state->set(AppState::JoinServer);
  } else if (current == AppState::JoinServer) {
    if (connected) next_state->set(AppState::Login);
  } else if (!progress.create_account_sent && current == AppState::Login && connected) {
    auto_login->create_account_sent =
        net->send(cm::CreateAccount{.account_name = credentials.account, .password = credentials.password});
  }

  // Right behind the account request, whether the server will take the new account or not.
  if (!progress.login_sent && progress.create_account_sent && net.read().connected()) {
    session->account_name = credentials.account;
    auto_login->login_sent =
        net->send(cm::Login{.account_name = credentials.account, .password = credentials.password});
  }

  if (current == AppState::Characters && progress.login_sent) enter_character(auto_login, net, session);
}

}  // namespace client
