#pragma once
// The live game driven in process: requests in, the outbox out, a manual clock and manual ticks.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shared/proto.hpp"
#include "tools/testserver/live.hpp"

namespace testserver {

inline constexpr double START_TIME = 1'700'000'000.0;
inline constexpr float TICK_SECONDS = 0.1f;

class LiveFixture : public ::testing::Test {
 protected:
  static constexpr uint64_t ME = 1;
  static constexpr uint64_t OTHER = 2;

  LiveFixture() : game_(ServerOptions{}) { game_.world().clock().set(START_TIME); }

  // A new account with one character of the class, in the world on this connection.
  void join(uint64_t connection, const std::string& account, const std::string& character,
            const std::string& class_name = "Warrior") {
    Outbox out;
    game_.connected(connection, out);
    game_.request(connection, shared::client_message::CreateAccount{account, {"pw"}}, out);
    game_.request(connection, shared::client_message::CreateCharacter{character, class_name, {}}, out);
    game_.request(connection, shared::client_message::SelectCharacter{character}, out);
  }

  // A brand-new account and character in the world on this connection, carrying the starting set.
  void fresh(uint64_t connection = ME, const std::string& class_name = "Warrior") {
    ++made_;
    join(connection, "player" + std::to_string(made_), "Hero" + std::to_string(made_), class_name);
  }

  // What the connection was answered.
  std::vector<shared::ServerMessage> ask(uint64_t connection, shared::ClientMessage request) {
    Outbox out;
    game_.request(connection, std::move(request), out);
    return to(connection, std::move(out));
  }
  std::vector<shared::ServerMessage> ask(shared::ClientMessage request) {
    return ask(ME, std::move(request));
  }

  // One tick; the snapshot each player got, by connection.
  std::map<uint64_t, shared::WorldSnapshot> tick(float seconds = TICK_SECONDS) {
    Outbox out;
    game_.tick(seconds, out);
    std::map<uint64_t, shared::WorldSnapshot> snapshots;
    for (Outgoing& sent : out) {
      if (auto* state = std::get_if<shared::server_message::WorldState>(&sent.message)) {
        snapshots[sent.connection] = std::move(state->data);
      }
    }
    return snapshots;
  }

  Player& me() { return *game_.world().find(ME); }
  World& world() { return game_.world(); }
  LiveGame& game() { return game_; }

  static std::vector<shared::ServerMessage> to(uint64_t connection, Outbox out) {
    std::vector<shared::ServerMessage> messages;
    for (Outgoing& sent : out) {
      if (sent.connection == connection) messages.push_back(std::move(sent.message));
    }
    return messages;
  }

 private:
  LiveGame game_;
  int made_ = 0;
};

// The names of the messages, in order: a compact picture of an answer.
inline std::vector<std::string> names_of(const std::vector<shared::ServerMessage>& messages) {
  std::vector<std::string> names;
  for (const shared::ServerMessage& message : messages)
    names.emplace_back(shared::message_name(message));
  return names;
}

template <class Message>
const Message* first_of(const std::vector<shared::ServerMessage>& messages) {
  for (const shared::ServerMessage& message : messages) {
    if (const auto* found = std::get_if<Message>(&message)) return found;
  }
  return nullptr;
}

}  // namespace testserver
