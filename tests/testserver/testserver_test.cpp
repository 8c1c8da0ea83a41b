/*
 * Drives the test server over real loopback connections, and calls the World class and the script
 * parser directly where no network is needed. RunningServer runs a server on a second thread and
 * hands out peers at three depths: connected, logged in to an account, or in the world with a
 * character, each built on the one before. The tests then send requests and wait, with a time
 * limit, for a message of the expected kind. Because server and test run side by side, a snapshot
 * already received may be older than the request just sent, so some tests empty the inbox before
 * they look for an effect.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "shared/map.hpp"
#include "shared/proto.hpp"
#include "tools/testserver/accounts.hpp"
#include "tools/testserver/frames.hpp"
#include "tools/testserver/peer.hpp"
#include "tools/testserver/script.hpp"
#include "tools/testserver/server.hpp"
#include "tools/testserver/world.hpp"

namespace testserver {
namespace {

using namespace std::chrono_literals;
namespace cm = shared::client_message;
namespace sm = shared::server_message;

// Upper bound for one awaited message, generous for slow machines. Checks that nothing arrives use
// shorter waits of 200 to 500 ms, because a successful silence has to run its full time.
constexpr auto WAIT = 3000ms;

// Drops everything received so far, so that the next snapshot is a fresh one.
void discard_received(Peer& peer) {
  // Pumping first brings what has already arrived into the inbox, so that the clear drops it too.
  // Clearing alone would let older snapshots turn up in the next read.
  peer.pump(0ms);
  peer.inbox().clear();
}

// A server on a free loopback port, served by a thread of its own for the test's life.
class RunningServer {
 public:
  // A failed start is reported as a test failure and leaves the object without server or thread, a
  // state the destructor has to allow for.
  explicit RunningServer(ServerOptions options = {}, std::optional<Script> script = std::nullopt) {
    // Port 0 makes the system pick a free port, whatever the caller's options say, so servers of
    // parallel test runs cannot collide. Peers learn the real number from port().
    options.port = 0;
    Server::Start started = Server::start(options, std::move(script));
    EXPECT_TRUE(started.server.has_value()) << started.error;
    server_ = std::move(started.server);
    // The lambda reaches the server through this, so server_ must be filled before the thread
    // starts and the object must stay where it is. The thread member rules out copying, and the
    // declared destructor rules out an implicit move.
    if (server_) thread_ = std::thread([this] { server_->run(); });
  }
  // The stop has to come before the join, since the join waits for run() to return. Without a
  // server no thread was started, and joining it would throw.
  ~RunningServer() {
    if (!server_) return;
    server_->stop();
    thread_.join();
  }

  // A connected peer; the greeting is left in its inbox.
  Peer connect() const {
    shared::Result<Peer> peer = Peer::connect("127.0.0.1", server_->port());
    EXPECT_TRUE(peer.ok()) << peer.error();
    return std::move(*peer);
  }

  // A peer past the greeting, logged in to a new account.
  Peer account(const std::string& name, const std::string& password = "secret") const {
    // The greeting is consumed here, so the next message a test reads belongs to its own requests.
    Peer peer = connect();
    EXPECT_TRUE(peer.next_of<sm::ConnectOk>(WAIT).has_value());
    // Creating an account also logs this connection in, which is why no Login follows and player()
    // can go straight on to creating a character.
    peer.send(cm::CreateAccount{name, password});
    EXPECT_TRUE(peer.next_of<sm::CreateAccountOk>(WAIT).has_value()) << name;
    return peer;
  }

  // A peer in the world with a new Warrior.
  Peer player(const std::string& account_name, const std::string& character) const {
    Peer peer = account(account_name);
    peer.send(cm::CreateCharacter{character, "Warrior", shared::CharLook{}});
    EXPECT_TRUE(peer.next_of<sm::CreateCharacterOk>(WAIT).has_value());
    // Reading stops at SelectCharacterOk. The PlayerData and the first, full snapshot that follow
    // it are left for the test to read.
    peer.send(cm::SelectCharacter{character});
    EXPECT_TRUE(peer.next_of<sm::SelectCharacterOk>(WAIT).has_value());
    return peer;
  }

 private:
  // Declared before thread_, so it is destroyed after it. It stays empty when the start failed.
  std::optional<Server> server_;
  std::thread thread_;
};

// The account need not exist yet: the admin test configures "boss" and registers "Boss"
// afterwards, which also shows that case does not matter here.
ServerOptions with_admin(const std::string& name) {
  ServerOptions options;
  options.admins.push_back(name);
  return options;
}

// Runs three servers in turn, one per block, so that each is stopped and joined before the next
// one starts with other options.
TEST(Greeting, AnnouncesVersionOrRefusesAsConfigured) {
  {
    RunningServer server;
    Peer peer = server.connect();
    const auto greeting = peer.next_of<sm::ConnectOk>(WAIT);
    ASSERT_TRUE(greeting);
    EXPECT_EQ(greeting->protocol_version, "0.19.0");
    EXPECT_TRUE(greeting->account_creation_open);
  }
  {
    ServerOptions options;
    options.version = "0.18.9";
    RunningServer server(options);
    Peer peer = server.connect();
    EXPECT_EQ(peer.next_of<sm::ConnectOk>(WAIT)->protocol_version, "0.18.9");
  }
  {
    ServerOptions options;
    options.refuse = "Server full";
    RunningServer server(options);
    Peer peer = server.connect();
    EXPECT_EQ(peer.next_of<sm::ConnectFail>(WAIT)->reason, "Server full");
    // A refused connection gets no answers, but stays open for the client to show the reason.
    peer.send(cm::Login{"ann", "pw"});
    // next() takes a message of any kind, so this silence rules out a LoginFail as well as a
    // LoginOk.
    EXPECT_FALSE(peer.next(300ms).has_value());
    EXPECT_TRUE(peer.open());
  }
}

// Uses a second connection for the refusals while the first stays logged in to the account. Names
// are matched without regard to case both when registering and when logging in: "ann" is refused
// as taken, and "ANN" opens the account made as "Ann".
TEST(Accounts, CreateLoginRefusalsAndRelogin) {
  RunningServer server;
  Peer ann = server.account("Ann", "pw1");
  Peer other = server.connect();
  ASSERT_TRUE(other.next_of<sm::ConnectOk>(WAIT));

  other.send(cm::CreateAccount{"ann", "pw2"});  // names differ only in case
  EXPECT_FALSE(other.next_of<sm::CreateAccountFail>(WAIT)->reason.empty());
  other.send(cm::CreateAccount{"bad name!", "pw"});
  EXPECT_TRUE(other.next_of<sm::CreateAccountFail>(WAIT));
  // A wrong password and an unknown name are both answered with LoginFail, and neither closes the
  // connection: the valid login further down goes over the same one.
  other.send(cm::Login{"Ann", "wrong"});
  EXPECT_FALSE(other.next_of<sm::LoginFail>(WAIT)->reason.empty());
  other.send(cm::Login{"nobody", "pw1"});
  EXPECT_TRUE(other.next_of<sm::LoginFail>(WAIT));

  // Succeeds although the first peer is still logged in to this account.
  other.send(cm::Login{"ANN", "pw1"});
  const auto ok = other.next_of<sm::LoginOk>(WAIT);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok->characters.empty());
  EXPECT_FALSE(ok->is_admin);
  EXPECT_EQ(ok->max_characters, 3u);
  // The character screen's Back leads to the login screen, whose Login then arrives on the same connection.
  other.send(cm::Login{"Ann", "pw1"});
  EXPECT_TRUE(other.next_of<sm::LoginOk>(WAIT));
}

// Checks that a refused change leaves the old password in force, and that an accepted one replaces
// it for later logins.
TEST(Accounts, PasswordChangeNeedsTheOldPassword) {
  RunningServer server;
  Peer peer = server.account("bo", "old");
  peer.send(cm::ChangePassword{"wrong", "new"});
  EXPECT_TRUE(peer.next_of<sm::PasswordChangeFail>(WAIT));
  // The old password is right here, so it is the empty new one that gets refused.
  peer.send(cm::ChangePassword{"old", ""});
  EXPECT_TRUE(peer.next_of<sm::PasswordChangeFail>(WAIT));
  // This works only if the two refusals above changed nothing, since it still gives "old" as the
  // current password.
  peer.send(cm::ChangePassword{"old", "new"});
  EXPECT_TRUE(peer.next_of<sm::PasswordChangeOk>(WAIT));

  Peer again = server.connect();
  // Sent without reading the greeting first. next_of passes over messages of other kinds, so the
  // ConnectOk still in the inbox does no harm.
  again.send(cm::Login{"bo", "old"});
  EXPECT_TRUE(again.next_of<sm::LoginFail>(WAIT));
  again.send(cm::Login{"bo", "new"});
  EXPECT_TRUE(again.next_of<sm::LoginOk>(WAIT));

  Peer anonymous = server.connect();
  // The connection has not logged in, so there is no account to change, even though "new" is a
  // password in use.
  anonymous.send(cm::ChangePassword{"new", "newer"});
  EXPECT_TRUE(anonymous.next_of<sm::PasswordChangeFail>(WAIT));
}

// Sends the guarded requests first as a plain account, then as an admin, and last as the plain
// account after its promotion. Later numbers depend on earlier refusals having had no effect, so
// the order of the steps matters.
TEST(Admin, EveryRequestChecksTheSendersRight) {
  RunningServer server(with_admin("boss"));
  // This peer has a character in the world, so a refused cheat cannot be put down to a missing
  // player.
  Peer plain = server.player("pleb", "Pleb");
  const std::vector<shared::ClientMessage> guarded = {
      cm::AdminListAccounts{}, cm::AdminCreateAccount{"sneak", "pw"}, cm::AdminSetAdmin{"pleb", true},
      cm::CheatAddCoins{1000}, cm::CheatSetMoveSpeed{50.0f, 20.0f},
  };
  for (const shared::ClientMessage& request : guarded) {
    plain.send(request);
    // The failure text names the kind of the request, since the five go through the same line.
    EXPECT_TRUE(plain.next_of<sm::AdminActionFail>(WAIT)) << client_kind_name(request.index());
  }

  Peer boss = server.account("Boss");
  boss.send(cm::AdminListAccounts{});
  const auto listed = boss.next_of<sm::AdminAccounts>(WAIT);
  ASSERT_TRUE(listed);
  // Two accounts, not three: the refused creation of "sneak" left nothing behind.
  ASSERT_EQ(listed->accounts.size(), 2u);
  EXPECT_EQ(listed->accounts[0], (shared::AdminAccountInfo{"Boss", true, 0}));
  // Still without the right, so the refused attempt at self-promotion had no effect. The last
  // number agrees with the characters made so far: none for Boss, one for pleb.
  EXPECT_EQ(listed->accounts[1], (shared::AdminAccountInfo{"pleb", false, 1}));

  boss.send(cm::AdminCreateAccount{"newbie", "pw"});
  EXPECT_EQ(boss.next_of<sm::AdminAccounts>(WAIT)->accounts.size(), 3u);
  // The same name a second time is a refusal, as is a change to an account that does not exist.
  boss.send(cm::AdminCreateAccount{"newbie", "pw"});
  EXPECT_TRUE(boss.next_of<sm::AdminActionFail>(WAIT));
  boss.send(cm::AdminSetAdmin{"ghost", true});
  EXPECT_TRUE(boss.next_of<sm::AdminActionFail>(WAIT));

  boss.send(cm::AdminSetAdmin{"pleb", true});
  EXPECT_TRUE(boss.next_of<sm::AdminAccounts>(WAIT)->accounts[2].is_admin);  // boss, newbie, pleb
  // The promoted player is told unasked on its open connection, and the right applies at once,
  // without a new login.
  EXPECT_TRUE(plain.next_of<sm::AdminStatus>(WAIT)->is_admin);
  plain.send(cm::CheatAddCoins{1000});
  // Exactly 1000 above the starting sum, which also shows that the first, refused cheat added
  // nothing.
  EXPECT_EQ(plain.next_of<sm::PlayerData>(WAIT)->coins, STARTING_COINS + 1000);
  plain.send(cm::CheatSetMoveSpeed{12.0f, 4.0f});
  // Snapshots received up to here may still carry the old speeds, so they are dropped before one
  // is read for the new values.
  discard_received(plain);
  const auto faster = plain.next_of<sm::WorldState>(WAIT);
  ASSERT_TRUE(faster);
  EXPECT_EQ(faster->data.move_run_speed, 12.0f);
  EXPECT_EQ(faster->data.move_walk_speed, 4.0f);
}

// Each password used contains "pw-", so a single search of the log covers the created, wrong, new
// and admin-given ones. A password added to this test needs the same prefix to be covered.
TEST(Admin, PasswordsNeverReachTheLog) {
  // Capturing starts before the server does. The block then ends the server and joins its thread,
  // so the log is complete when it is read.
  testing::internal::CaptureStderr();
  {
    RunningServer server(with_admin("root"));
    Peer root = server.account("root", "pw-create-1");
    // A failed login does not log the connection out: the ChangePassword that follows needs a
    // logged-in account and succeeds.
    root.send(cm::Login{"root", "pw-wrong-2"});
    EXPECT_TRUE(root.next_of<sm::LoginFail>(WAIT));
    root.send(cm::ChangePassword{"pw-create-1", "pw-new-3"});
    EXPECT_TRUE(root.next_of<sm::PasswordChangeOk>(WAIT));
    root.send(cm::AdminCreateAccount{"other", "pw-admin-4"});
    EXPECT_TRUE(root.next_of<sm::AdminAccounts>(WAIT));
  }
  const std::string log = testing::internal::GetCapturedStderr();
  // Proves that something was captured. An empty log would pass the password check below without
  // testing anything.
  EXPECT_NE(log.find("root"), std::string::npos);
  EXPECT_EQ(log.find("pw-"), std::string::npos) << log;
}

// Walks one account through its character screen with the limit lowered from 3 to 2, so that two
// characters are enough to reach it.
TEST(Characters, CreateDeleteSelectWithTheRules) {
  ServerOptions options;
  options.max_characters = 2;
  RunningServer server(options);
  Peer peer = server.account("cara");

  peer.send(cm::ListCharacters{});
  const auto empty = peer.next_of<sm::CharacterList>(WAIT);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->characters.empty());
  EXPECT_EQ(empty->max_characters, 2u);
  EXPECT_EQ(empty->unlocked_classes, std::vector<std::string>{"Warrior"});

  // Refusals: a locked class, bad names; then a look that needs cleaning is accepted and cleaned.
  for (const auto& [name, class_name] :
       std::vector<std::pair<std::string, std::string>>{{"Rolf", "Rogue"},
                                                        {"Rolf", "Necromancer"},
                                                        {"x", "Warrior"},
                                                        {"Two  Blanks", "Warrior"},
                                                        {"../x", "Warrior"}}) {
    // None of the five refusals may use up a place: with a limit of 2, both Hilde and Ida still
    // have to fit afterwards.
    peer.send(cm::CreateCharacter{name, class_name, shared::CharLook{}});
    EXPECT_TRUE(peer.next_of<sm::CreateCharacterFail>(WAIT)) << name << " " << class_name;
  }
  shared::CharLook odd;
  odd.body = "F";
  odd.hair = "../../etc/passwd";
  odd.beard = "beard";
  odd.skin = {9.0f, NAN, 0.5f};
  peer.send(cm::CreateCharacter{"Hilde", "Warrior", odd});
  EXPECT_TRUE(peer.next_of<sm::CreateCharacterOk>(WAIT));
  // One place is still free at this point, so the refusal is due to the name, which differs from
  // "Hilde" only in case.
  peer.send(cm::CreateCharacter{"hilde", "Warrior", shared::CharLook{}});
  EXPECT_TRUE(peer.next_of<sm::CreateCharacterFail>(WAIT));
  peer.send(cm::CreateCharacter{"Ida", "Warrior", shared::CharLook{}});
  EXPECT_TRUE(peer.next_of<sm::CreateCharacterOk>(WAIT));
  peer.send(cm::CreateCharacter{"Jo", "Warrior", shared::CharLook{}});
  EXPECT_TRUE(peer.next_of<sm::CreateCharacterFail>(WAIT));  // over the limit of 2

  peer.send(cm::ListCharacters{});
  const auto listed = peer.next_of<sm::CharacterList>(WAIT);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->characters.size(), 2u);
  const shared::CharacterSummary& hilde = listed->characters[0];
  EXPECT_EQ(hilde.name, "Hilde");
  EXPECT_EQ(hilde.class_name, "Warrior");
  EXPECT_EQ(hilde.level, 1u);
  // Unknown parts of a look are replaced instead of refused: the body "F" becomes "m", and the
  // hair that is really a path becomes an empty string.
  EXPECT_EQ(hilde.look.body, "m");
  EXPECT_EQ(hilde.look.hair, "");
  // Colour parts are brought into range one by one: 9.0 is cut to 1.0, the NaN becomes 1.0 and 0.5
  // passes unchanged.
  EXPECT_EQ(hilde.look.skin, (std::array<float, 3>{1.0f, 1.0f, 0.5f}));
  EXPECT_EQ(hilde.equipment.at("MainHand"), "Sword_04");

  peer.send(cm::DeleteCharacter{"Nobody"});
  EXPECT_TRUE(peer.next_of<sm::DeleteCharacterFail>(WAIT));
  // Deletes "Ida", since case is ignored here too. The shortened list comes after the confirmation
  // without being asked for.
  peer.send(cm::DeleteCharacter{"ida"});
  EXPECT_TRUE(peer.next_of<sm::DeleteCharacterOk>(WAIT));
  EXPECT_EQ(peer.next_of<sm::CharacterList>(WAIT)->characters.size(), 1u);

  // A deleted character can no longer be selected, and the failed attempt leaves the connection
  // free to select another.
  peer.send(cm::SelectCharacter{"Ida"});
  EXPECT_TRUE(peer.next_of<sm::SelectCharacterFail>(WAIT));
  peer.send(cm::SelectCharacter{"Hilde"});
  EXPECT_TRUE(peer.next_of<sm::SelectCharacterOk>(WAIT));
  // Sent by the server on entering, without a request. It has to show the starting set and coins.
  const auto data = peer.next_of<sm::PlayerData>(WAIT);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->inventory.count_item("Bread"), 5);
  EXPECT_EQ(data->inventory.count_item("House_Deed"), 1);
  EXPECT_EQ(data->inventory.count_item("Axe_01"), 1);
  EXPECT_EQ(data->equipment.at("MainHand"), "Sword_04");
  EXPECT_EQ(data->coins, STARTING_COINS);
  EXPECT_EQ(data->stats.max_health, 100);
}

// Reads consecutive snapshots of one player: the first is full, the next leaves out what has not
// changed. It then checks walking, the vendor and the end of the stream after leaving.
TEST(World, SnapshotsFollowTheRevisionRulesAndMoveWithMove) {
  RunningServer server;
  Peer peer = server.player("walker", "Wally");
  const auto first = peer.next_of<sm::WorldState>(WAIT);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->data.full);
  ASSERT_TRUE(first->data.chest.has_value());
  // Characters are keyed by account and character name joined with a colon, with "Wally" in lower
  // case.
  const shared::CharacterSnapshot& me = first->data.characters.at("walker:wally");
  EXPECT_FLOAT_EQ(me.position.x, SPAWN_POSITION.x);
  EXPECT_FALSE(first->data.npcs.empty());
  EXPECT_TRUE(first->data.npcs.at(VENDOR_ID).has_shop);
  EXPECT_FALSE(first->data.mobs.empty());

  const auto second = peer.next_of<sm::WorldState>(WAIT);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->data.full);
  // The unchanged chest is left out, but its revision is still sent and equals the first one,
  // which tells the client that its copy is current.
  EXPECT_FALSE(second->data.chest.has_value());
  EXPECT_EQ(second->data.houses_rev, first->data.houses_rev);
  EXPECT_EQ(second->data.chest_rev, first->data.chest_rev);

  peer.send(cm::Move{shared::Vec2{1.0f, 0.0f}});
  // However slowly a loaded machine ticks the world, the character only ever goes east along its row.
  float x = SPAWN_POSITION.x;
  // Bounds the loop as a whole. WAIT limits just the gap between two snapshots, so a character
  // standing still would otherwise keep the test running.
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // One Move is enough to keep the character walking: the loop sends nothing more and watches
  // until it is over 2 tiles east of the spawn.
  while (x <= SPAWN_POSITION.x + 2.0f && std::chrono::steady_clock::now() < deadline) {
    const auto moved = peer.next_of<sm::WorldState>(WAIT);
    ASSERT_TRUE(moved);
    const shared::CharacterSnapshot& walker = moved->data.characters.at("walker:wally");
    // Equality is allowed, because a snapshot may have been made before the Move took effect.
    EXPECT_GE(walker.position.x, x);
    EXPECT_FLOAT_EQ(walker.position.y, SPAWN_POSITION.y);
    x = walker.position.x;
  }
  // The loop also ends at the deadline, and this check tells the two endings apart.
  EXPECT_GT(x, SPAWN_POSITION.x + 2.0f);

  // A zero direction is how a client stops walking.
  peer.send(cm::Move{shared::Vec2{0.0f, 0.0f}});
  peer.send(cm::OpenVendor{VENDOR_ID});
  const auto stock = peer.next_of<sm::VendorStock>(WAIT);
  ASSERT_TRUE(stock);
  EXPECT_FALSE(stock->stock.empty());

  peer.send(cm::LeaveWorld{});
  // No answer to LeaveWorld is awaited, so the pause gives the server time to act on it. Snapshots
  // sent until then are dropped, and after that none may come.
  std::this_thread::sleep_for(300ms);
  discard_received(peer);
  EXPECT_FALSE(peer.next_of<sm::WorldState>(300ms));
}

// Steps a World by hand, without server or clock, so that the outcome does not depend on timing.
TEST(World, StepsNeverEndOnWater) {
  World world;
  Account account{"sea", "pw", false, {}};
  Character character{"Sailor", "Warrior", 1, {}, shared::CharLook{}};
  // Beach at x = 70, water from x = 69 west; and a diagonal into the corner of the island.
  for (const shared::Vec2 direction : {shared::Vec2{-1.0f, 0.0f}, shared::Vec2{-1.0f, -1.0f}}) {
    // The second pass enters again under the same connection number 1. The position is set anew,
    // so both directions start from the same spot.
    Player& player = world.enter(1, account, character);
    player.position = shared::Vec2{70.5f, 400.5f};
    world.set_direction(1, direction);
    // 30 steps of 0.1 make 3.0 of walking time, for a start just half a tile from the edge at x =
    // 70.
    for (int i = 0; i < 30; ++i)
      world.step(0.1f);
    const shared::Vec2 at = world.find(1)->position;
    // A position belongs to the tile at its rounded-down coordinates: x = 70.5 lies on tile 70,
    // while 69.9 would already be on the water tile 69.
    EXPECT_NE(
        shared::tile_kind(static_cast<int32_t>(std::floor(at.x)), static_cast<int32_t>(std::floor(at.y))),
        shared::TileKind::Water);
    EXPECT_GE(at.x, 70.0f);
  }
  // Non-finite directions stop the player instead of poisoning its position.
  world.set_direction(1, shared::Vec2{NAN, 1.0f});
  world.step(1.0f);
  EXPECT_TRUE(std::isfinite(world.find(1)->position.y));
}

TEST(World, TwoPlayersSeeEachOtherAndEachOthersChat) {
  RunningServer server;
  Peer ann = server.player("ann", "Ann");
  Peer bob = server.player("bob", "Bob");
  // Ann has been in the world since before Bob came, so her inbox may hold snapshots without him.
  discard_received(ann);
  const auto seen = ann.next_of<sm::WorldState>(WAIT);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->data.characters.contains("bob:bob"));
  EXPECT_TRUE(seen->data.characters.contains("ann:ann"));

  bob.send(cm::Chat{"hello ann"});
  const auto line = ann.next_of<sm::Chat>(WAIT);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->sender, "Bob");
  EXPECT_EQ(line->text, "hello ann");
  // The sender gets its own line back as well.
  EXPECT_TRUE(bob.next_of<sm::Chat>(WAIT));
  bob.send(cm::Chat{std::string(501, 'x')});  // too long to keep: dropped

  // A newcomer's first, full snapshot carries the chat so far.
  Peer cid = server.player("cid", "Cid");
  const auto full = cid.next_of<sm::WorldState>(WAIT);
  ASSERT_TRUE(full);
  // Bob's overlong line was sent before Cid joined, so a log of exactly one entry shows that it
  // was dropped.
  ASSERT_EQ(full->data.chat_log.size(), 1u);
  EXPECT_EQ(full->data.chat_log[0].text, "hello ann");
}

// Keeps a well-behaved peer connected while two others break the framing, then uses it to show
// that the server goes on serving.
TEST(Connections, MalformedFrameClosesOnlyThatConnection) {
  RunningServer server;
  Peer good = server.account("good");
  Peer bad = server.connect();
  ASSERT_TRUE(bad.next_of<sm::ConnectOk>(WAIT));
  // The first four bytes are the length, highest byte first: here 1, followed by a single byte
  // holding the request's index.
  bad.send_raw({0x00, 0x00, 0x00, 0x01, 0xFF});  // no request has index 255
  EXPECT_TRUE(bad.wait_closed(WAIT));

  Peer over_cap = server.connect();
  // 0x00100001 is 1048577, one more than 1048576. No body follows, so the server has to refuse on
  // the length alone instead of waiting for the rest.
  over_cap.send_raw({0x00, 0x10, 0x00, 0x01});  // announces one byte over the frame cap
  EXPECT_TRUE(over_cap.wait_closed(WAIT));

  good.send(cm::ListCharacters{});
  EXPECT_TRUE(good.next_of<sm::CharacterList>(WAIT));
  good.send(cm::Disconnect{});
  EXPECT_TRUE(good.wait_closed(WAIT));
}

// Parses a script that is expected to be valid. A parse error fails the calling test and shows its
// text.
Script script_of(const std::string& text) {
  ScriptParse parsed = parse_script(text);
  EXPECT_EQ(parsed.error, "");
  return std::move(parsed.script);
}

TEST(Script, RepliesStepByStepOnEveryConnection) {
  RunningServer server({}, script_of(R"(# a refusal, then a malformed frame
send ConnectOk protocol_version=0.19.0 account_creation_open=false
expect Login
send LoginFail reason="No such \"account\""
sleep 200
send LoginOk characters=[] is_admin=true max_characters=4294967295
sleep 100
raw 00 00 00 01 22
close
)"));
  // The second round shows that a new connection starts the script from its first line, not where
  // the previous one ended.
  for (int round = 0; round < 2; ++round) {
    Peer peer = server.connect();
    const auto greeting = peer.next_of<sm::ConnectOk>(WAIT);
    ASSERT_TRUE(greeting);
    EXPECT_FALSE(greeting->account_creation_open);
    EXPECT_FALSE(peer.next(200ms)) << "the script waits for a Login";
    peer.send(cm::ListCharacters{});  // skipped while waiting
    peer.send(cm::Login{"a", "b"});
    EXPECT_EQ(peer.next_of<sm::LoginFail>(WAIT)->reason, "No such \"account\"");
    const auto started = std::chrono::steady_clock::now();
    const auto ok = peer.next_of<sm::LoginOk>(WAIT);
    ASSERT_TRUE(ok);
    // The script sleeps 200 ms between the two replies. The clock starts after LoginFail has been
    // read, possibly a little late, so 150 ms is the lower bound.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 150ms);
    EXPECT_EQ(ok->max_characters, 4294967295u);
    EXPECT_TRUE(ok->is_admin);
    // The raw frame carries index 34, which no server message has: the peer's decoding fails.
    EXPECT_TRUE(peer.wait_closed(WAIT));
    // The script's own close would end the connection too, so the error text is needed to show
    // that decoding failed.
    EXPECT_NE(peer.error().find("undecodable"), std::string::npos) << peer.error();
  }
}

TEST(Script, DeliversAMebibyteSnapshotAndABurstWhole) {
  RunningServer server(
      {}, script_of("bigsnapshot 1048576\nburst 2000 Chat sender=a text=b time=1 private=false\n"));
  Peer peer = server.connect();
  const auto big = peer.next_of<sm::WorldState>(WAIT);
  ASSERT_TRUE(big) << peer.error();
  EXPECT_GT(big->data.mobs.size(), 20000u);
  int chats = 0;
  // The first message may take the full WAIT, since the big snapshot goes ahead of it. After that
  // a gap of 500 ms counts as the end of the burst.
  while (peer.next_of<sm::Chat>(chats == 0 ? WAIT : 500ms))
    ++chats;
  EXPECT_EQ(chats, 2000);
  // This script has no close step, and running out of steps leaves the connection open.
  EXPECT_TRUE(peer.open());
}

// Looks at the parsed steps without a server: both commands are turned into ready bytes by the
// parser, and decoding those must give the messages back.
TEST(Script, BigSnapshotAndBurstBuildTheirFrames) {
  const Script script = script_of("bigsnapshot 1048576\nburst 3 Chat sender=a text=b time=7 private=true\n");
  ASSERT_EQ(script.steps.size(), 2u);
  std::vector<uint8_t> big = std::get<EmitStep>(script.steps[0]).bytes;
  // 1048576 bytes of message plus the 4 bytes of the length in front. The length itself does not
  // count them: 0x00100000 is 1048576.
  ASSERT_EQ(big.size(), 1048580u);
  EXPECT_EQ((std::vector<uint8_t>(big.begin(), big.begin() + 4)),
            (std::vector<uint8_t>{0x00, 0x10, 0x00, 0x00}));
  const auto decoded = shared::decode_frames<shared::ServerMessage>(big);
  ASSERT_TRUE(decoded.ok());
  ASSERT_EQ(decoded.value().size(), 1u);
  EXPECT_TRUE(std::get<sm::WorldState>(decoded.value()[0]).data.full);

  std::vector<uint8_t> burst = std::get<EmitStep>(script.steps[1]).bytes;
  const auto chats = shared::decode_frames<shared::ServerMessage>(burst);
  ASSERT_TRUE(chats.ok());
  // One step holds the three frames back to back, so they decode from a single buffer.
  ASSERT_EQ(chats.value().size(), 3u);
  EXPECT_EQ(std::get<sm::Chat>(chats.value()[2]), (sm::Chat{"a", "b", 7, true}));
}

TEST(Script, RefusesBadLinesWithTheirNumber) {
  // Numbers are tried just outside their range: 4294967296 is one more than an unsigned 32-bit
  // field can hold, and -1 is below it. "raw 0" has half a byte.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"expect Nothing", "line 1:"},
      {"send\n", "line 1:"},
      {"\nsend LoginOk bogus=1", "line 2:"},
      {"send LoginOk max_characters=-1", "line 1:"},
      {"send LoginOk max_characters=4294967296", "line 1:"},
      {"send AdminStatus is_admin=yes", "line 1:"},
      {"send LoginOk characters=[x]", "line 1:"},
      {"send ConnectFail reason=\"open", "line 1:"},
      {"raw 0", "line 1:"},
      {"raw zz", "line 1:"},
      {"sleep soon", "line 1:"},
      {"burst 0 Chat", "line 1:"},
      {"bigsnapshot 3", "line 1:"},
      {"close now", "line 1:"},
      {"dance", "line 1:"},
  };
  for (const auto& [text, prefix] : cases) {
    // rfind with start 0 can match just at the beginning, so the result 0 means that the error
    // starts with the prefix.
    const ScriptParse parsed = parse_script(text);
    EXPECT_EQ(parsed.error.rfind(prefix, 0), 0u) << text << " -> " << parsed.error;
  }
}

}  // namespace
}  // namespace testserver
