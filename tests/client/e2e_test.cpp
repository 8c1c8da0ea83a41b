// The real client application (headless) against the test server as a separate process: the road from the
// title screen into the world. The menu screens' steps are taken here through NetClient directly.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/app/state.hpp"
#include "client/net/net.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

using namespace std::chrono_literals;
namespace cm = shared::client_message;

struct EndToEnd : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(server.listening()) << "the test server did not start";
    address = server.address;
  }

  // Runs frames until the state is `wanted`, noting each state seen on the way.
  bool reach(AppState wanted) {
    return client.update_until([&] {
      if (seen.empty() || seen.back() != client.state()) seen.push_back(client.state());
      return client.state() == wanted;
    });
  }

  TestServerProcess server;
  std::string address;
  HeadlessClient client;
  std::vector<AppState> seen;
};

TEST_F(EndToEnd, ConnectsLogsInCreatesAndSelectsACharacterAndEntersTheGame) {
  NetClient& net = client.get<NetClient>();
  Session& session = client.get<Session>();
  ASSERT_TRUE(reach(AppState::Intro));

  // Join Server: connect, and move on once connected.
  client.request(AppState::JoinServer);
  ASSERT_TRUE(reach(AppState::JoinServer));
  session.server_addr = address;
  net.connect(address);
  ASSERT_TRUE(client.update_until([&] { return session.notice == "Connected."; })) << session.notice;
  EXPECT_TRUE(net.connected());
  client.request(AppState::Login);
  ASSERT_TRUE(reach(AppState::Login));

  // A new account takes the player to the character list.
  session.account_name = "Wanderer";
  net.send(cm::CreateAccount{"Wanderer", {"correct horse"}});
  ASSERT_TRUE(reach(AppState::Characters)) << session.notice;
  EXPECT_TRUE(session.characters.empty());
  // The character screen asks for the list again when it opens, so a second list may already be in.
  EXPECT_GE(session.revision, 1u);

  // Back to the server choice as the Login screen's Back does it, a fresh connection and a real login.
  net.disconnect();
  client.request(AppState::JoinServer);
  ASSERT_TRUE(reach(AppState::JoinServer));
  net.connect(address);
  ASSERT_TRUE(client.update_until([&] { return net.connected() && session.notice == "Connected."; }));
  client.request(AppState::Login);
  ASSERT_TRUE(reach(AppState::Login));
  net.send(cm::Login{"Wanderer", {"wrong"}});
  ASSERT_TRUE(client.update_until([&] { return session.notice == "Wrong account name or password"; }));
  EXPECT_EQ(client.state(), AppState::Login);
  net.send(cm::Login{"Wanderer", {"correct horse"}});
  ASSERT_TRUE(reach(AppState::Characters)) << session.notice;

  // Create a character: the dispatcher asks for the list again and returns to the character screen.
  const uint64_t revision = session.revision;
  net.send(cm::ListCharacters{});
  ASSERT_TRUE(client.update_until([&] { return session.revision > revision; }));
  ASSERT_FALSE(session.unlocked_classes.empty());
  client.request(AppState::CreateCharacter);
  ASSERT_TRUE(reach(AppState::CreateCharacter));
  shared::CharLook look;
  look.body = "m";
  net.send(cm::CreateCharacter{"Bo", session.unlocked_classes.front(), look});
  ASSERT_TRUE(reach(AppState::Characters)) << session.notice;
  ASSERT_TRUE(client.update_until([&] { return session.characters.size() == 1; }));
  EXPECT_EQ(session.characters[0].name, "Bo");

  // Select it and enter the world.
  session.character_name = "Bo";
  net.send(cm::SelectCharacter{"Bo"});
  ASSERT_TRUE(reach(AppState::Game)) << session.notice;
  ASSERT_TRUE(client.update_until(
      [&] { return client.get<PlayerData>().inventory.has_value() && client.get<WorldState>().received; }));
  EXPECT_TRUE(client.get<WorldState>().snapshot.characters.contains(session.char_key()));

  const std::vector<AppState> expected = {
      AppState::Intro,      AppState::JoinServer, AppState::Login,      AppState::Characters,
      AppState::JoinServer, AppState::Login,      AppState::Characters, AppState::CreateCharacter,
      AppState::Characters, AppState::Game};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(net.error().has_value());
}

}  // namespace
}  // namespace client
