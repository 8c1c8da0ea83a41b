// The automatic connection and login: the menu screens with the network against a loopback server that the
// test answers message by message, and the whole client application against the test server.

#include "client/dev/dev_autologin.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/ui/screens/characters.hpp"
#include "screens_fixture.hpp"
#include "shared/debug_text.hpp"
#include "test_server_process.hpp"

namespace client {
namespace {

using namespace std::chrono_literals;
namespace cm = shared::client_message;
namespace sm = shared::server_message;
using Sent = std::vector<shared::ClientMessage>;

shared::CharLook autolook() {
  return parse_autolook("body=f;hair=hair_long;skin=0.9,0.8,0.7");
}

// Only the first two colons split the value, so a character name given here may itself contain
// colons, and the default leaves it empty. The optional is dereferenced unchecked, which holds
// because the value has a colon and a non-empty account part.
AutoLoginCredentials credentials(std::string_view character = "") {
  return *parse_autologin("Wanderer:correct horse:" + std::string(character));
}

// The level is fixed and the other fields keep their defaults, so entries differ only in what the
// caller passes.
shared::CharacterSummary listed(std::string name, std::string class_name, shared::CharLook look) {
  shared::CharacterSummary summary;
  summary.name = std::move(name);
  summary.class_name = std::move(class_name);
  summary.level = 1;
  summary.look = std::move(look);
  return summary;
}

std::string debug(const Sent& messages) {
  std::string text;
  for (const auto& message : messages)
    text += shared::to_debug_text(message) + "\n";
  return text;
}

// Counts the connection attempts the client makes from now on (each one resolves its address once).
std::shared_ptr<std::atomic<int>> count_attempts(NetClient& net) {
  // The hook keeps its own copy of the pointer and may run on the worker thread that makes a
  // connection. The count is therefore atomic and jointly owned, and stays valid whichever of the
  // test and the hook goes first.
  auto count = std::make_shared<std::atomic<int>>(0);
  net.hooks().resolve = [count](const std::string& address) {
    ++*count;
    // The real lookup still runs, so counting changes nothing in how the connection goes on.
    return shared::net::resolve_address(address);
  };
  return count;
}

// The server end that a connection reaches: it says what the test tells it to and hands over what arrived.
struct FakeServer {
  // Must have returned true before send() or received() is called, since both dereference the peer
  // unchecked.
  bool accept() {
    peer = listener.accept(5s);
    return peer.has_value();
  }
  void send(const shared::ServerMessage& message) { EXPECT_TRUE(peer->write_all(shared::encode(message))); }
  // What arrived by now: the client writes in the frame in which it sends, so a short wait is enough.
  Sent received(std::chrono::milliseconds wait = 20ms) { return read_client_messages(*peer, buffer, wait); }

  LoopbackListener listener;
  std::optional<LoopbackPeer> peer;
  // Handed to each read of this peer instead of being made anew, so what one read leaves in it is
  // there for the next.
  std::vector<uint8_t> buffer;
};

// The menu screens with the network and the two systems as the developer plugin registers them.
struct AutoLoginScreens {
  // The resource, the systems and the counting hook are all in place before the first frame. The
  // connection is made by a Startup system, so anything added after a frame has run would come too
  // late for it.
  AutoLoginScreens(std::optional<AutoLoginCredentials> given, std::string addr) {
    AutoLogin auto_login;
    auto_login.addr = std::move(addr);
    auto_login.look = autolook();
    auto_login.credentials = std::move(given);
    app.app.insert_resource(std::move(auto_login));
    app.app.add_systems(engine::Startup, engine::system<&auto_connect>());
    app.app.add_systems(engine::Update, engine::system<&auto_login_system>());
    attempts = count_attempts(net());
  }

  NetClient& net() { return app.get<NetClient>(); }
  Session& session() { return app.get<Session>(); }
  AutoLogin& auto_login() { return app.get<AutoLogin>(); }
  bool reach(AppState wanted) {
    return app.update_until([&] { return app.state() == wanted; });
  }
  // Runs frames until the account and login requests arrived; returns the first batch that arrived.
  Sent until_first_requests(FakeServer& server) {
    // Each pass waits about 20 ms for bytes after its frame, so 500 passes allow roughly ten
    // seconds of waiting before the failure below is recorded.
    for (int frame = 0; frame < 500; ++frame) {
      app.frame();
      // The batch is returned as it came, without waiting for more. Two requests sent in different
      // frames could therefore come back as a batch of one, which the callers' checks for both
      // would catch.
      if (Sent batch = server.received(); !batch.empty()) return batch;
    }
    ADD_FAILURE() << "nothing was sent";
    return {};
  }

  // Declared before the application, so it is constructed first and destroyed last.
  InTempDir dir;
  ScreensApp app{AppState::Intro, {}, true};
  std::shared_ptr<std::atomic<int>> attempts;
};

// Two listeners tell the outcomes apart: one at the address given to the automatic login, one for
// a connection begun by hand. The count of attempts then shows that the start-up system did not
// try a second connection beside the first.
TEST(AutoConnect, ConnectsOnlyWithCredentialsAndNoConnectionUnderWay) {
  struct Case {
    const char* what;
    bool with_credentials;
    bool connecting_elsewhere;
    bool reaches_addr;
  };
  const Case cases[] = {
      {"no credentials", false, false, false},
      {"a connection is already being made", true, true, false},
      {"credentials", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeServer addr;
    FakeServer elsewhere;
    AutoLoginScreens run(c.with_credentials ? std::optional(credentials()) : std::nullopt,
                         addr.listener.address());
    // Begun before the first frame, so that the Startup system finds a connection already under
    // way.
    if (c.connecting_elsewhere) run.net().connect(elsewhere.listener.address());
    run.app.frame(5);
    // The connection is made on a worker thread: wait long for one that must come, briefly for none.
    EXPECT_EQ(addr.listener.accept(c.reaches_addr ? 5s : 300ms).has_value(), c.reaches_addr);
    if (c.connecting_elsewhere) {
      EXPECT_TRUE(elsewhere.accept()) << "the connection under way is kept";
    }
    // Read after the accepts, because a resolution on the worker thread need not have happened yet
    // when the five frames end. The hook also counts the connection made by hand, so both the
    // second and third case expect 1, and the case without credentials 0.
    EXPECT_EQ(*run.attempts, c.reaches_addr || c.connecting_elsewhere ? 1 : 0);
    if (!c.with_credentials) {
      EXPECT_EQ(run.app.state(), AppState::Intro) << "no state is requested";
    }
  }
}

// The connection is made by hand, so the login screen is reached without the automatic flow. The
// twenty frames there give the login system its chance to send, and the two flags show that it did
// not count anything as sent either.
TEST(AutoLogin, WithoutCredentialsTheScreensAreLeftToThePlayer) {
  FakeServer server;
  AutoLoginScreens run(std::nullopt, server.listener.address());
  run.app.enter(AppState::JoinServer);
  run.net().connect(server.listener.address());
  ASSERT_TRUE(run.reach(AppState::Login));
  ASSERT_TRUE(server.accept());
  run.app.frame(20);
  // Silence can only be shown by waiting, hence 100 ms in place of the default 20.
  EXPECT_TRUE(server.received(100ms).empty());
  EXPECT_EQ(run.app.state(), AppState::Login);
  EXPECT_FALSE(run.auto_login().create_account_sent || run.auto_login().login_sent);
}

TEST(AutoLogin, AnUnreachableServerLeavesTheRunOnJoinServerWithoutASecondAttempt) {
  std::string address;
  {
    // The listener goes at the end of this scope, which leaves a well-formed loopback address with
    // nothing listening on it.
    const LoopbackListener closed;
    address = closed.address();
  }
  AutoLoginScreens run(credentials(), address);
  // All three conditions are needed: the screen can be reached while the attempt still runs, and
  // "not connecting" is also true before it has begun, which the count rules out.
  ASSERT_TRUE(run.app.update_until([&] {
    return run.app.state() == AppState::JoinServer && !run.net().connecting() && *run.attempts > 0;
  }));
  // Sixty more frames on the join screen, where a retry would raise the count to 2.
  run.app.frame(60);
  EXPECT_EQ(run.app.state(), AppState::JoinServer);
  EXPECT_FALSE(run.net().connecting() || run.net().connected());
  EXPECT_EQ(*run.attempts, 1);
  EXPECT_FALSE(run.session().notice.empty()) << "the failure is shown";
  EXPECT_FALSE(run.auto_login().create_account_sent || run.auto_login().login_sent);
}

TEST(AutoLogin, AccountRequestAndLoginLeaveInTheSameFrameAccountFirst) {
  FakeServer server;
  AutoLoginScreens run(credentials(), server.listener.address());
  run.app.frame();
  ASSERT_TRUE(server.accept());
  const Sent first = run.until_first_requests(server);
  EXPECT_EQ(run.app.state(), AppState::Login);
  // The lists are compared whole, so the order counts too. With the creation first, a new account
  // exists by the time the server reads the login; for an existing account the creation is refused
  // and the login still stands on its own.
  const Sent expected = {cm::CreateAccount{"Wanderer", {"correct horse"}},
                         cm::Login{"Wanderer", {"correct horse"}}};
  EXPECT_EQ(first, expected) << debug(first);
  EXPECT_EQ(run.session().account_name, "Wanderer");

  // Unanswered, neither is sent again.
  run.app.frame(30);
  const Sent later = server.received(100ms);
  EXPECT_TRUE(later.empty()) << debug(later);
}

// An empty name takes the first entry, and a repeated name its lowest index, so "Bo" in Ann, Bo,
// Bo gives 1. A name not listed leads to a creation while there is room, as with 2 of 3
// characters, and to no message at all with 3 of 3.
TEST(AutoLogin, OnTheCharacterScreenSelectsTheWantedCharacterOrCreatesIt) {
  struct Case {
    const char* what;
    std::string wanted;
    std::vector<std::string> listed;
    uint32_t max_characters;
    Sent sent;
    std::size_t selected;
  };
  // A creation without a wanted name uses "Prof"; a wanted name replaces that but keeps the class
  // and the look.
  const Case cases[] = {
      {"no name and no character: a new one",
       "",
       {},
       3,
       {cm::CreateCharacter{"Prof", "Warrior", autolook()}},
       NO_SELECTION},
      {"no name: the first listed", "", {"Ann", "Bo"}, 3, {cm::SelectCharacter{"Ann"}}, 0},
      {"the first entry of the name", "Bo", {"Ann", "Bo", "Bo"}, 4, {cm::SelectCharacter{"Bo"}}, 1},
      {"letter case counts",
       "bo",
       {"Ann", "Bo"},
       3,
       {cm::CreateCharacter{"bo", "Warrior", autolook()}},
       NO_SELECTION},
      {"not listed and no room", "Cy", {"Ann", "Bo", "Di"}, 3, {}, NO_SELECTION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeServer server;
    AutoLoginScreens run(credentials(c.wanted), server.listener.address());
    run.app.frame();
    ASSERT_TRUE(server.accept());
    // The first two requests are taken off the connection here, so that they do not turn up among
    // the messages collected after the answer.
    ASSERT_EQ(run.until_first_requests(server).size(), 2u);
    sm::LoginOk answer;
    // The class differs from the one used in creations and the look is the default, so a selection
    // has to go by name alone.
    for (const std::string& name : c.listed)
      answer.characters.push_back(listed(name, "Rogue", {}));
    answer.max_characters = c.max_characters;
    // Only the login is answered. The account request stays open, and that does not hold the flow
    // up.
    server.send(answer);
    ASSERT_TRUE(run.reach(AppState::Characters)) << run.session().notice;
    run.app.frame(20);

    Sent sent;
    for (auto& message : server.received(100ms)) {
      // The character screen asks for the list on its own when it opens.
      if (!std::holds_alternative<cm::ListCharacters>(message)) sent.push_back(std::move(message));
    }
    EXPECT_EQ(sent, c.sent) << debug(sent);
    EXPECT_EQ(run.session().selected, c.selected);
    // The expected name is derived from the expected message: a selection sets it, while a
    // creation or silence leaves it empty. The check for an empty list comes first because front()
    // needs an element.
    const auto* select = c.sent.empty() ? nullptr : std::get_if<cm::SelectCharacter>(&c.sent.front());
    EXPECT_EQ(run.session().character_name, select ? select->character_name : "");
  }
}

TEST(AutoLogin, ACreatedCharacterIsSelectedOnceTheNewListArrives) {
  FakeServer server;
  AutoLoginScreens run(credentials(), server.listener.address());
  run.app.frame();
  ASSERT_TRUE(server.accept());
  ASSERT_EQ(run.until_first_requests(server).size(), 2u);
  // This answer alone leads to the character screen, with the login still unanswered. Its empty
  // list and maximum of 3 leave room for a creation.
  server.send(sm::CreateAccountOk{{}, false, 3});
  ASSERT_TRUE(run.reach(AppState::Characters));
  run.app.frame(10);
  const Sent created = {cm::ListCharacters{}, cm::CreateCharacter{"Prof", "Warrior", autolook()}};
  EXPECT_EQ(server.received(100ms), created);

  // The dispatcher asks for the list after the creation; the flow waits for it and creates nothing more.
  server.send(sm::CreateCharacterOk{});
  run.app.frame(10);
  // The session still holds the old empty list here, so a flow that decided afresh in each frame
  // would send a second creation at this point.
  EXPECT_EQ(server.received(100ms), (Sent{cm::ListCharacters{}}));
  server.send(sm::CharacterList{{listed("Prof", "Warrior", autolook())}, 3, {"Warrior"}});
  ASSERT_TRUE(run.app.update_until([&] { return run.auto_login().select_sent; }));
  EXPECT_EQ(server.received(100ms), (Sent{cm::SelectCharacter{"Prof"}}));
  EXPECT_EQ(run.session().character_name, "Prof");
  EXPECT_EQ(run.session().selected, 0u);

  server.send(sm::SelectCharacterOk{});
  ASSERT_TRUE(run.reach(AppState::Game));
  run.app.frame(10);
  const Sent in_game = server.received(100ms);
  EXPECT_TRUE(in_game.empty()) << debug(in_game);
}

TEST(AutoLogin, AfterALostConnectionNothingIsRepeatedNotEvenOnAConnectionByHand) {
  FakeServer server;
  AutoLoginScreens run(credentials(), server.listener.address());
  run.app.frame();
  ASSERT_TRUE(server.accept());
  ASSERT_EQ(run.until_first_requests(server).size(), 2u);
  // Closed after the requests have arrived, so they already count as sent when the client falls
  // back to the join screen.
  server.peer->close();
  ASSERT_TRUE(run.reach(AppState::JoinServer)) << run.session().notice;
  run.app.frame(30);
  EXPECT_EQ(run.app.state(), AppState::JoinServer);
  EXPECT_FALSE(run.net().connecting() || run.net().connected());
  EXPECT_EQ(*run.attempts, 1) << "the start-up connection is not made again";

  // A second listener, so whatever it receives can only belong to the new connection. What was
  // sent counts for the whole run and not per connection, which is why this one reaches the login
  // screen and stays silent.
  FakeServer again;
  run.net().connect(again.listener.address());
  ASSERT_TRUE(run.reach(AppState::Login));
  ASSERT_TRUE(again.accept());
  run.app.frame(20);
  const Sent sent = again.received(100ms);
  EXPECT_TRUE(sent.empty()) << debug(sent);
  EXPECT_EQ(run.app.state(), AppState::Login);
}

#ifdef TOVRANE_TESTSERVER_BINARY

// The whole client application against the test server, its switches set as TOVRANE_AUTOLOGIN,
// TOVRANE_ADDR and TOVRANE_AUTOLOOK would set them.
struct AutoLoginRoad : ::testing::Test {
  // A fatal failure in SetUp() makes GoogleTest skip the test body, so no client is started
  // against a missing server.
  void SetUp() override { ASSERT_TRUE(server.listening()) << "the test server did not start"; }

  // The switches are written into the resource before any frame runs, so the Startup system sees
  // them. Clients made within one test share its server, which lets a later one meet the account
  // of an earlier one.
  std::unique_ptr<HeadlessClient> client_for(std::string_view autologin) {
    auto client = std::make_unique<HeadlessClient>();
    AutoLogin& auto_login = client->get<AutoLogin>();
    auto_login.addr = server.address;
    auto_login.credentials = parse_autologin(autologin);
    auto_login.look = parse_autolook("body=f");
    return client;
  }
  // Runs frames until the state is `wanted`, noting each state seen on the way.
  static bool reach(HeadlessClient& client, AppState wanted, std::vector<AppState>& seen) {
    // The noting happens inside the condition, so a state is recorded when the condition is
    // evaluated. Frames spent in one state make one entry, and a state returned to later is listed
    // again.
    return client.update_until([&] {
      if (seen.empty() || seen.back() != client.state()) seen.push_back(client.state());
      return client.state() == wanted;
    });
  }

  TestServerProcess server;
};

TEST_F(AutoLoginRoad, ANewAccountGetsAWarriorAndEntersTheWorld) {
  const auto client = client_for("Roamer:correct horse");
  std::vector<AppState> seen;
  ASSERT_TRUE(reach(*client, AppState::Game, seen)) << client->get<Session>().notice;
  // CreateCharacter is absent because the flow sends its creation from the character list without
  // opening that screen.
  const std::vector<AppState> expected = {AppState::Intro, AppState::JoinServer, AppState::Login,
                                          AppState::Characters, AppState::Game};
  EXPECT_EQ(seen, expected);

  const Session& session = client->get<Session>();
  EXPECT_EQ(session.account_name, "Roamer");
  EXPECT_EQ(session.character_name, "Prof");
  ASSERT_EQ(session.characters.size(), 1u);
  EXPECT_EQ(session.characters[0].class_name, "Warrior");
  EXPECT_EQ(session.characters[0].look.body, "f");
  // The game state follows from the answer to the selection, so the first snapshot may still be on
  // its way and has to be waited for.
  ASSERT_TRUE(client->update_until([&] { return client->get<WorldState>().received; }));
  EXPECT_TRUE(client->get<WorldState>().snapshot.characters.contains(session.char_key()));
}

// A second start with the same account: the refused account creation is passed over, and refusals of the
// login or of a character creation stop the flow where they leave it.
TEST_F(AutoLoginRoad, ASecondStartOnTheSameAccount) {
  {
    // This client is destroyed at the end of the scope, before the next one logs in to the same
    // account.
    const auto first = client_for("Roamer:correct horse");
    std::vector<AppState> seen;
    ASSERT_TRUE(reach(*first, AppState::Game, seen)) << first->get<Session>().notice;
  }
  struct Case {
    const char* autologin;
    AppState stays;
    std::string notice;  // empty: none wanted
  };
  // In the second row "prof" does not match the listed "Prof", so the flow asks for a creation,
  // and the server refuses the name as already taken.
  const Case cases[] = {
      {"Roamer:correct horse", AppState::Game, ""},
      {"Roamer:correct horse:prof", AppState::Characters, "You already have a character of that name"},
      {"Roamer:wrong", AppState::Login, "Wrong account name or password"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autologin);
    const auto client = client_for(c.autologin);
    const Session& session = client->get<Session>();
    std::vector<AppState> seen;
    if (c.notice.empty()) {
      ASSERT_TRUE(reach(*client, c.stays, seen)) << session.notice;
    } else {
      // Waits for the exact text, because the refused account creation puts a notice of its own
      // there first.
      ASSERT_TRUE(client->update_until([&] { return session.notice == c.notice; })) << session.notice;
    }
    for (int frame = 0; frame < 30; ++frame)
      client->app.update();
    EXPECT_EQ(client->state(), c.stays);
    if (!c.notice.empty()) {
      EXPECT_EQ(session.notice, c.notice);
    }
    // True even where the login was refused: the flag tells that the request went out, not how it
    // was answered.
    EXPECT_TRUE(client->get<AutoLogin>().login_sent);
    if (c.stays != AppState::Login) {
      ASSERT_EQ(session.characters.size(), 1u) << "nothing more was created";
      EXPECT_EQ(session.characters[0].name, "Prof");
    }
    if (c.stays == AppState::Game) {
      EXPECT_EQ(session.character_name, "Prof");
    }
  }
}

#endif

}  // namespace
}  // namespace client
