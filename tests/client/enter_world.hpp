#pragma once
// The road from the title screen into the world, taken through NetClient directly: connect, a new account,
// one Warrior (with the given look), and in.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "app_fixture.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"

namespace client {

// An empty text when the client stands in `Game`, else where it stopped.
inline std::string enter_world(HeadlessClient& client, const std::string& address, const std::string& account,
                               const std::string& character, const shared::CharLook& look = {}) {
  namespace cm = shared::client_message;
  NetClient& net = client.get<NetClient>();
  Session& session = client.get<Session>();
  const auto reach = [&](AppState wanted) {
    return client.update_until([&] { return client.state() == wanted; });
  };
  if (!reach(AppState::Intro)) return "no title screen";
  client.request(AppState::JoinServer);
  if (!reach(AppState::JoinServer)) return "no server choice";
  session.server_addr = address;
  net.connect(address);
  if (!client.update_until([&] { return net.connected(); })) return "not connected: " + session.notice;
  client.request(AppState::Login);
  if (!reach(AppState::Login)) return "no login screen";
  session.account_name = account;
  net.send(cm::CreateAccount{account, {"a password"}});
  if (!reach(AppState::Characters)) return "no account: " + session.notice;
  net.send(cm::CreateCharacter{character, "Warrior", look});
  if (!client.update_until([&] { return session.characters.size() == 1; }))
    return "no character: " + session.notice;
  session.character_name = character;
  net.send(cm::SelectCharacter{character});
  if (!reach(AppState::Game)) return "not in the world: " + session.notice;
  return "";
}

// Walks the own character up to mob `id` of the living world, steering anew every frame, and stops it there;
// false when it is not within `close_enough` in time.
inline bool walk_to_mob(HeadlessClient& client, uint32_t id, float close_enough) {
  namespace cm = shared::client_message;
  const WorldState& state = client.get<WorldState>();
  NetClient& net = client.get<NetClient>();
  const std::string me_key = client.get<Session>().char_key();
  const auto gap = [&]() -> std::optional<shared::Vec2> {
    const auto mine = state.snapshot.characters.find(me_key);
    const auto mob = state.snapshot.mobs.find(id);
    if (mine == state.snapshot.characters.end() || mob == state.snapshot.mobs.end()) return std::nullopt;
    return shared::Vec2{mob->second.position.x - mine->second.position.x,
                        mob->second.position.y - mine->second.position.y};
  };
  const bool reached = client.update_until(
      [&] {
        const auto d = gap();
        if (!d) return false;
        const float length = std::hypot(d->x, d->y);
        if (length <= close_enough) return true;
        net.send(cm::Move{{d->x / length, d->y / length}});
        return false;
      },
      std::chrono::seconds(30));
  net.send(cm::Move{{0.0f, 0.0f}});
  return reached;
}

}  // namespace client
