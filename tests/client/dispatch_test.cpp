/*
 * Runs the network dispatcher through a schedule over a world holding the client's resources. A
 * step queues messages in the inbox, sets the current state, runs the schedule once and returns
 * the state requested, while change ticks tell which of the listed resources were marked. The
 * tests compare values and marks, because marking an untouched resource would wake whatever reacts
 * to its changes. Resources live on between the steps of one test, so a later step builds on an
 * earlier one unless the test resets them. A socket is needed just where the dispatcher itself
 * sends a request, and a loopback listener takes the server's part there.
 */
#include "client/net/dispatch.hpp"

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/schedule.hpp"
#include "engine/app/system.hpp"
#include "loopback.hpp"
#include "shared/proto.hpp"

namespace client {
namespace {

namespace sm = shared::server_message;
using shared::ServerMessage;

// Listed by hand, so a new state takes part in the loop over all states only once it is added
// here.
constexpr AppState ALL_STATES[] = {AppState::Intro,      AppState::JoinServer,      AppState::Login,
                                   AppState::Characters, AppState::CreateCharacter, AppState::Settings,
                                   AppState::Info,       AppState::Accounts,        AppState::Game};

// Expected and recorded names both come from engine::type_name, so they are spelled alike, and as
// sets they compare without regard to order.
template <class... T>
std::set<std::string> names() {
  return {std::string(engine::type_name<T>())...};
}

// What a new or lost connection resets.
const std::set<std::string> CLEAN_WORLD =
    names<WorldState, PlayerData, ChatLog, ChatExtras, GatherProgress, DepletedNodes, VendorShop,
          CorpseLootState, HouseChestState>();

// The first set is taken by value and returned enlarged, so shared constants such as CLEAN_WORLD
// stay as they are.
std::set<std::string> with(std::set<std::string> a, const std::set<std::string>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// The dispatcher as the game runs it, over every resource it may write; each step records which of
// them it marked changed.
struct Dispatcher : ::testing::Test {
  Dispatcher() { schedule.add(engine::system<&dispatch_net>()); }

  // Returns the state requested by the step, if any.
  std::optional<AppState> run(AppState state, std::vector<ServerMessage> batch) {
    for (auto& message : batch)
      net.inbox().push_back(std::move(message));
    // Nothing here consumes a request, so one from the previous step would otherwise be returned
    // again.
    next_state.next.reset();
    current.value = state;
    // Taken after the step's own preparations, so that a later tick can come only from the
    // dispatcher's run.
    const engine::Tick before = ecs.change_tick();
    schedule.run(ecs);
    // The network client, the effect events and the clock are not in this list. Writes to them
    // never show in `marked` and have to be checked directly.
    marked = marked_since<Session, WorldState, PlayerData, ChatLog, ChatExtras, GatherProgress, DepletedNodes,
                          engine::StateRequest<AppState>, TextFocus, HudFlags, AdminAccounts, VendorShop,
                          CorpseLootState, HouseChestState>(before);
    return next_state.next;
  }

  template <class... T>
  std::set<std::string> marked_since(engine::Tick before) const {
    // The fold visits each type once and keeps those whose change tick lies after `before`. The
    // ticks are dereferenced unchecked, so each listed type must have been inserted.
    std::set<std::string> out;
    ((ecs.resource_ticks<T>()->changed > before ? void(out.insert(std::string(engine::type_name<T>())))
                                                : void()),
     ...);
    return out;
  }

  // Reads from the very first event on and copies, so the result does not depend on the event
  // store staying as it is.
  std::vector<FxEvent> effects() const {
    const auto span = fx.since(0);
    return {span.begin(), span.end()};
  }

  // Declared before the references below, because members are initialised in order and each
  // reference comes from an insertion into this world. Tests reset a resource by assigning through
  // its reference, which keeps the reference pointing at what the dispatcher uses.
  engine::World ecs;
  engine::Schedule schedule{"dispatch"};
  NetClient& net = ecs.insert_resource(NetClient{});
  Session& session = ecs.insert_resource(Session{});
  WorldState& world = ecs.insert_resource(WorldState{});
  PlayerData& player = ecs.insert_resource(PlayerData{});
  ChatLog& chat = ecs.insert_resource(ChatLog{});
  ChatExtras& extras = ecs.insert_resource(ChatExtras{});
  engine::Messages<FxEvent>& fx = ecs.insert_resource(engine::Messages<FxEvent>{});
  GatherProgress& gather = ecs.insert_resource(GatherProgress{});
  DepletedNodes& depleted = ecs.insert_resource(DepletedNodes{});
  engine::StateRequest<AppState>& next_state = ecs.insert_resource(engine::StateRequest<AppState>{});
  engine::CurrentState<AppState>& current =
      ecs.insert_resource(engine::CurrentState<AppState>{AppState::Intro});
  TextFocus& focus = ecs.insert_resource(TextFocus{});
  HudFlags& hud = ecs.insert_resource(HudFlags{});
  AdminAccounts& admin_accounts = ecs.insert_resource(AdminAccounts{});
  VendorShop& shop = ecs.insert_resource(VendorShop{});
  CorpseLootState& corpse_loot = ecs.insert_resource(CorpseLootState{});
  HouseChestState& house_chest = ecs.insert_resource(HouseChestState{});
  engine::Time& time = ecs.insert_resource(engine::Time{});
  std::set<std::string> marked;  // by the last step
};

shared::ChatEntry line(std::string sender, int64_t time) {
  return {std::move(sender), "text", time};
}

// The number house_x ends up in the house's tile, the chest's position and the chest's coins, so a
// test can tell from a held house or chest which snapshot it came from.
shared::WorldSnapshot snapshot(bool full, uint64_t houses_rev, uint64_t chest_rev, int32_t house_x) {
  shared::WorldSnapshot s;
  s.full = full;
  s.houses_rev = houses_rev;
  s.chest_rev = chest_rev;
  s.houses.push_back(
      shared::HouseSnapshot{house_x, 1, shared::HouseKind::House, shared::HouseFacing::South, "o", "o"});
  s.chest = shared::ChestSnapshot{{static_cast<float>(house_x), 0.0f}, {}, house_x};
  return s;
}

// The error comes before the inbox: the step shuts the session down and leaves the queued LoginOk
// untouched, which the unchanged revision confirms.
TEST_F(Dispatcher, PendingErrorDisconnectsFromLoginOnAndKeepsTheQueuedMessages) {
  for (const AppState state : ALL_STATES) {
    SCOPED_TRACE(state_name(state));
    net.set_error("Connection lost");
    // assign() replaces the message that the previous pass left in the queue; adding one instead
    // would make the count below grow with each state.
    net.inbox().assign(1, sm::LoginOk{});
    // These values are set anew in each pass because the step clears them, and the marks on the
    // HUD flags and the text focus are expected only when there was something to clear.
    session.is_admin = true;
    session.account_creation_open = true;
    hud.admin = true;
    focus.field = engine::Entity{3, 1};
    const auto requested = run(state, {});
    // The first two states lie before the login, so there is nothing to go back from. No request
    // is made, and the request resource must not be marked either.
    const bool later = state != AppState::Intro && state != AppState::JoinServer;
    EXPECT_EQ(requested, later ? std::optional(AppState::JoinServer) : std::nullopt);
    EXPECT_EQ(session.notice, "Disconnected: Connection lost");
    EXPECT_FALSE(session.is_admin);
    EXPECT_FALSE(session.account_creation_open);
    EXPECT_FALSE(hud.admin);
    EXPECT_FALSE(focus.field.has_value());
    EXPECT_FALSE(net.error().has_value());
    EXPECT_EQ(net.inbox().size(), 1u) << "applied by the next frame's step";
    EXPECT_EQ(session.revision, 0u);
    const auto closed = names<Session, HudFlags, TextFocus>();
    EXPECT_EQ(marked, with(with(closed, CLEAN_WORLD),
                           later ? names<engine::StateRequest<AppState>>() : std::set<std::string>{}));
  }
}

TEST_F(Dispatcher, ANewOrALostConnectionStartsFromACleanWorldWithCountersRaised) {
  for (const bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "lost connection" : "second ConnectOk");
    // Gives the resources that the reset must empty some content first, so that the checks below
    // cannot pass on initial values.
    run(AppState::Game,
        {sm::ConnectOk{"0.19.0", true}, sm::WorldState{snapshot(true, 4, 4, 9)},
         sm::PlayerData{shared::Inventory::make(4, 4), {{"Head", "Cap"}}, {}, 12},
         sm::GatherStart{1, 2, 3.0f}, sm::VendorStock{"smith", {}, {}}, sm::CorpseLoot{5, {}, 7},
         sm::HouseChest{1, 2, shared::Inventory::make(2, 2), 3}, sm::Chat{"ann", "hi", 1, true}});
    // The snapshot above carries no depleted nodes, so one is put in by hand in both places that
    // hold them.
    world.snapshot.depleted_nodes.push_back({1, 1, 2.0f});
    depleted.tiles.insert({1, 1});
    // Lowered so that the check after the reset sees the flag raised again and not left over from
    // the PlayerData message.
    player.changed = false;
    // The counters must go on from here and not restart at 0: a reader that compares with the last
    // number it saw could otherwise take the emptied data for something already shown.
    const uint64_t world_rev = world.revision, shop_rev = shop.revision, corpse_rev = corpse_loot.revision,
                   chest_rev = house_chest.revision;
    ASSERT_GT(world_rev, 0u);

    if (lost) {
      net.set_error("Connection lost");
      run(AppState::Game, {});
      // The HUD flags and the text focus are missing from this set because the admin window was
      // closed and no field had the focus, and closing what is closed marks nothing.
      EXPECT_EQ(marked, with(CLEAN_WORLD, names<Session, engine::StateRequest<AppState>>()));
    } else {
      run(AppState::Game, {sm::ConnectOk{"0.19.0", false}});
      EXPECT_EQ(marked, with(CLEAN_WORLD, names<Session>()));
    }
    EXPECT_TRUE(world.snapshot.houses.empty());
    EXPECT_FALSE(world.snapshot.chest.has_value());
    EXPECT_FALSE(world.received);
    EXPECT_EQ(world.revision, world_rev + 1);
    EXPECT_FALSE(player.inventory.has_value());
    EXPECT_TRUE(player.equipment.empty());
    EXPECT_EQ(player.coins, 0);
    EXPECT_TRUE(player.changed);
    EXPECT_TRUE(depleted.tiles.empty());
    EXPECT_FALSE(gather.running.has_value());
    EXPECT_TRUE(shop.npc_id.empty());
    EXPECT_EQ(shop.revision, shop_rev + 1);
    EXPECT_FALSE(corpse_loot.corpse_id.has_value());
    EXPECT_EQ(corpse_loot.revision, corpse_rev + 1);
    EXPECT_FALSE(house_chest.items.has_value());
    EXPECT_EQ(house_chest.revision, chest_rev + 1);
    EXPECT_TRUE(chat.entries.empty());
    EXPECT_TRUE(extras.entries.empty());
  }
}

TEST_F(Dispatcher, ConnectOkChecksTheProtocolVersionExactly) {
  struct Case {
    std::string version;
    bool accepted;
  };
  // The version is compared as exact text, so a trailing blank is refused just like another patch
  // number or an empty string.
  const Case cases[] = {{"0.19.0", true}, {"0.19.1", false}, {"0.19.0 ", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // Assigned through the references, so each case starts without the notice, error or counter of
    // the one before.
    session = Session{};
    net = NetClient{};
    // The LoginOk behind the greeting shows whether the dispatcher goes on with the batch after
    // judging the version.
    const auto requested = run(AppState::Login, {sm::ConnectOk{c.version, true}, sm::LoginOk{{}, true, 3}});
    if (c.accepted) {
      EXPECT_TRUE(session.account_creation_open);
      EXPECT_FALSE(net.error().has_value());
      EXPECT_EQ(session.revision, 1u) << "the LoginOk behind it applies";
      EXPECT_EQ(requested, AppState::Characters);
      EXPECT_EQ(marked, with(CLEAN_WORLD, names<Session, engine::StateRequest<AppState>>()));
    } else {
      EXPECT_FALSE(session.account_creation_open);
      EXPECT_EQ(session.notice, "");
      EXPECT_EQ(net.error(),
                "Version mismatch (server " + c.version + ", client 0.19.0) \u2014 update the client");
      EXPECT_EQ(session.revision, 0u) << "the rest of the batch is dropped";
      EXPECT_FALSE(requested.has_value());
      EXPECT_TRUE(net.inbox().empty());
      EXPECT_TRUE(marked.empty()) << "only the network client was written";
      // The next frame shows the mismatch as a lost connection.
      EXPECT_EQ(run(AppState::Login, {}), AppState::JoinServer);
      EXPECT_EQ(session.notice, "Disconnected: Version mismatch (server " + c.version +
                                    ", client 0.19.0) \u2014 update the client");
    }
  }
}

// Each row is sent in the Game state, where none of these answers requests another state, so the
// marks contain only what the texts and contents cause. Answers about accounts and characters set
// the notice, refusals during play become a private chat line, and the password and admin answers
// do both.
TEST_F(Dispatcher, RefusalsAndNoticesGoWhereTheirRowSays) {
  struct Case {
    ServerMessage message;
    std::optional<std::string> notice;  // none: unchanged
    std::optional<std::string> private_line;
    std::set<std::string> marks;
  };
  const auto notice = names<Session>();
  const auto line = names<ChatLog, ChatExtras>();
  const auto both = with(notice, line);
  // An empty notice and none are different: LoginOk wipes the earlier text, while CharacterList
  // leaves "before" standing although it marks the session for its new list.
  const Case cases[] = {
      {sm::ConnectOk{"0.19.0", false}, "Connected.", std::nullopt, with(notice, CLEAN_WORLD)},
      {sm::ConnectFail{"full"}, "full", std::nullopt, notice},
      {sm::LoginOk{}, "", std::nullopt, notice},
      {sm::LoginFail{"bad password"}, "bad password", std::nullopt, notice},
      {sm::CreateAccountOk{}, "", std::nullopt, notice},
      {sm::CreateAccountFail{"taken"}, "taken", std::nullopt, notice},
      {sm::PasswordChangeOk{}, "Password changed.", "Password changed.", both},
      {sm::PasswordChangeFail{"too short"}, "too short", "too short", both},
      {sm::AdminActionFail{"not admin"}, "not admin", "not admin", both},
      {sm::CharacterList{}, std::nullopt, std::nullopt, notice},
      {sm::CreateCharacterOk{}, "", std::nullopt, notice},
      {sm::CreateCharacterFail{"name taken"}, "name taken", std::nullopt, notice},
      {sm::SelectCharacterOk{}, std::nullopt, std::nullopt, {}},
      {sm::SelectCharacterFail{"gone"}, "gone", std::nullopt, notice},
      {sm::DeleteCharacterOk{}, "Character deleted", std::nullopt, notice},
      {sm::DeleteCharacterFail{"no such"}, "no such", std::nullopt, notice},
      {sm::BuyItemFail{"no coins"}, std::nullopt, "no coins", line},
      {sm::PlaceHouseFail{"blocked"}, std::nullopt, "blocked", line},
      {sm::DemolishHouseFail{"not yours"}, std::nullopt, "not yours", line},
      {sm::CorpseLootFail{"too far"}, std::nullopt, "too far", line},
      {sm::HouseChestFail{"locked"}, std::nullopt, "locked", line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(shared::message_name(c.message)));
    session.notice = "before";
    chat.entries.clear();
    extras.entries.clear();
    run(AppState::Game, {c.message});
    EXPECT_EQ(marked, c.marks);
    EXPECT_EQ(session.notice, c.notice.value_or("before"));
    if (c.private_line) {
      ASSERT_EQ(chat.entries.size(), 1u);
      ASSERT_EQ(extras.entries.size(), 1u);
      EXPECT_EQ(chat.entries[0].sender, "[SERVER]");
      EXPECT_EQ(chat.entries[0].text, *c.private_line);
      EXPECT_EQ(extras.entries[0].text, *c.private_line);
      // The lower bound rules out a zero stamp and one counted from the start of the application.
      EXPECT_GT(chat.entries[0].time, 1'600'000'000);
    } else {
      EXPECT_TRUE(chat.entries.empty());
      EXPECT_TRUE(extras.entries.empty());
    }
  }
}

// Each request is tied to the screen its answer belongs to, so an answer that arrives after the
// player has moved on does not pull them elsewhere.
TEST_F(Dispatcher, StatesAreRequestedOnlyFromTheNamedScreens) {
  struct Case {
    ServerMessage message;
    AppState from;
    std::optional<AppState> requested;
  };
  const Case cases[] = {
      {sm::LoginOk{}, AppState::Login, AppState::Characters},
      {sm::LoginOk{}, AppState::JoinServer, std::nullopt},
      {sm::CreateAccountOk{}, AppState::Login, AppState::Characters},
      {sm::CreateAccountOk{}, AppState::Characters, std::nullopt},
      {sm::CreateCharacterOk{}, AppState::CreateCharacter, AppState::Characters},
      {sm::CreateCharacterOk{}, AppState::Characters, std::nullopt},
      {sm::SelectCharacterOk{}, AppState::Characters, AppState::Game},
      {sm::SelectCharacterOk{}, AppState::Game, std::nullopt},
      {sm::SelectCharacterOk{}, AppState::Login, std::nullopt},
      {sm::ConnectOk{"0.19.0", true}, AppState::JoinServer, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(shared::message_name(c.message)) + " in " + std::string(state_name(c.from)));
    EXPECT_EQ(run(c.from, {c.message}), c.requested);
    // A suppressed request must leave the resource unmarked as well, not just empty.
    EXPECT_EQ(marked.contains(std::string(engine::type_name<engine::StateRequest<AppState>>())),
              c.requested.has_value());
  }
  // The state of the frame is read once: a request earlier in the batch changes no later condition.
  EXPECT_EQ(run(AppState::Characters, {sm::SelectCharacterOk{}, sm::SelectCharacterOk{}}), AppState::Game);
  // The SelectCharacterOk is judged against Login, the state of this frame, and not against the
  // Characters state requested just before it, so it asks for nothing.
  EXPECT_EQ(run(AppState::Login, {sm::LoginOk{}, sm::SelectCharacterOk{}}), AppState::Characters);
}

TEST_F(Dispatcher, CreatedCharacterAsksForTheListAgain) {
  LoopbackListener listener;
  net.connect(listener.address());
  // The connection is completed by polling; 5000 rounds with a pause of 1 ms allow at least five
  // seconds.
  for (int i = 0; i < 5000 && !net.connected(); ++i) {
    net.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(net.connected());
  // Accepting after the client is connected works because the system completes the handshake for a
  // listening socket and queues the connection.
  auto peer = listener.accept();
  ASSERT_TRUE(peer.has_value());
  run(AppState::CreateCharacter, {sm::CreateCharacterOk{}});
  // The expected bytes come from the same encoder, and their length says how much to read from the
  // peer.
  const auto expected = shared::encode(shared::ClientMessage{shared::client_message::ListCharacters{}});
  EXPECT_EQ(peer->read_bytes(expected.size()), expected);
}

TEST_F(Dispatcher, FullSnapshotRebuildsTheChatFromItsLinesAndTheExtras) {
  shared::WorldSnapshot full = snapshot(true, 1, 1, 3);
  // Even times here and odd times for the extras make the two lists interleave, so simply
  // appending one to the other would fail the order check. The extra at 278 shares its time with
  // the last snapshot line and settles what happens on a tie.
  for (int i = 0; i < 90; ++i)
    full.chat_log.push_back(line("own", 100 + 2 * i));  // 100 .. 278
  for (int i = 0; i < 20; ++i)
    extras.entries.push_back(line("extra", 101 + 2 * i));  // 101 .. 139
  extras.entries.push_back(line("tie", 278));
  run(AppState::Game, {sm::WorldState{full}});
  // The extras are only read for the merge, so ChatExtras is not marked.
  EXPECT_EQ(marked, (names<WorldState, DepletedNodes, ChatLog>()));

  ASSERT_EQ(chat.entries.size(), 100u);
  EXPECT_EQ(extras.entries.size(), 21u) << "the extras themselves stay";
  // The lines have gone into the chat, and the held snapshot does not keep a second copy of them.
  EXPECT_TRUE(world.snapshot.chat_log.empty());
  EXPECT_TRUE(std::is_sorted(chat.entries.begin(), chat.entries.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; }));
  // 111 lines in all: the 11 oldest (times 100 ..  110) went.
  EXPECT_EQ(chat.entries.front().time, 111);
  EXPECT_EQ(chat.entries[chat.entries.size() - 2].sender, "own") << "snapshot lines before extras on a tie";
  EXPECT_EQ(chat.entries.back().sender, "tie");
  EXPECT_TRUE(world.received);
  EXPECT_EQ(world.revision, 1u);

  // A partial snapshot leaves the chat as it is and keeps its own lines.
  shared::WorldSnapshot partial = snapshot(false, 1, 1, 3);
  partial.chat_log.push_back(line("own", 999));
  // A copy, since a reference would change along with the chat and the comparison would prove
  // nothing.
  const auto before = chat.entries;
  run(AppState::Game, {sm::WorldState{partial}});
  EXPECT_EQ(marked, (names<WorldState, DepletedNodes>()));
  EXPECT_EQ(chat.entries.size(), before.size());
  EXPECT_EQ(chat.entries.back().time, before.back().time);
  EXPECT_EQ(world.snapshot.chat_log.size(), 1u);
  EXPECT_EQ(world.revision, 2u);
}

// What the left world sent before the server saw LeaveWorld arrives afterwards: it must not refill the
// chat or the world of the screen the player went back to; the next stay's messages count again.
TEST_F(Dispatcher, TheLeftWorldsLateMessagesAreDroppedUntilACharacterIsSelected) {
  session.left_world = true;
  shared::WorldSnapshot late = snapshot(true, 1, 1, 3);
  late.chat_log.push_back(line("own", 100));
  run(AppState::Characters, {sm::WorldState{late}, sm::Chat{"own", "late", 101, false}});
  // Dropped messages must not even mark the resources they would have filled.
  EXPECT_EQ(marked, (std::set<std::string>{}));
  EXPECT_TRUE(chat.entries.empty());
  EXPECT_FALSE(world.received);

  // The new stay's first snapshot may come in the same batch as the answer to its selection.
  run(AppState::Characters,
      {sm::SelectCharacterOk{}, sm::WorldState{late}, sm::Chat{"own", "new", 102, false}});
  // The batch is applied in order: the selection's answer clears the flag first, so the snapshot
  // and the chat line behind it get through. The snapshot's one line and the new one make two.
  EXPECT_FALSE(session.left_world);
  EXPECT_TRUE(world.received);
  ASSERT_EQ(chat.entries.size(), 2u);
  EXPECT_EQ(chat.entries.back().text, "new");
}

TEST_F(Dispatcher, PartialSnapshotKeepsHousesAndChestOfAnUnchangedRevision) {
  struct Case {
    bool full;
    uint64_t houses_rev;
    uint64_t chest_rev;
    // A negative number here or in the next field means that no house or no chest is held.
    int32_t expected_house_x;
    int64_t expected_chest_coins;
  };
  // The held snapshot is the initial empty one (revisions 0): then a house at x = 1 with revisions 5.
  const Case cases[] = {
      {false, 0, 0, -1, -1},  // equal to the initial empty state: the empty lists are kept
      {true, 5, 5, 1, 1},     // a full snapshot always takes what it carries
      {false, 5, 5, 1, 1},    // same revisions: held houses and chest stay
      {false, 6, 5, 3, 1},    // new houses revision only
      {false, 6, 7, 3, 4},    // new chest revision only
  };
  int32_t carried = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.full << " " << c.houses_rev << " " << c.chest_rev);
    // The carried number runs 1, 1, 2, 3, 4 over the five cases. The third offers 2 but still
    // expects 1; the fourth takes house 3 and keeps chest 1; the fifth keeps house 3 and takes
    // chest 4.
    carried = c.full ? 1 : carried + 1;
    run(AppState::Game, {sm::WorldState{snapshot(c.full, c.houses_rev, c.chest_rev, carried)}});
    if (c.expected_house_x < 0) {
      EXPECT_TRUE(world.snapshot.houses.empty());
    } else {
      ASSERT_EQ(world.snapshot.houses.size(), 1u);
      EXPECT_EQ(world.snapshot.houses[0].tx, c.expected_house_x);
    }
    if (c.expected_chest_coins < 0) {
      EXPECT_FALSE(world.snapshot.chest.has_value());
    } else {
      ASSERT_TRUE(world.snapshot.chest.has_value());
      EXPECT_EQ(world.snapshot.chest->coins, c.expected_chest_coins);
    }
  }
}

TEST_F(Dispatcher, DepletedNodesAreRebuiltFromEverySnapshot) {
  shared::WorldSnapshot s;
  // Tile 1,2 appears twice with different times left over, and the set keeps it once, hence two
  // tiles. The tile put in by hand beforehand must be gone, since the set is rebuilt and not added
  // to.
  s.depleted_nodes = {{1, 2, 5.0f}, {1, 2, 3.0f}, {-4, 7, 1.0f}};
  depleted.tiles.insert({9, 9});
  run(AppState::Game, {sm::WorldState{s}});
  EXPECT_EQ(depleted.tiles.size(), 2u);
  EXPECT_TRUE(depleted.tiles.contains({1, 2}));
  EXPECT_TRUE(depleted.tiles.contains({-4, 7}));
  run(AppState::Game, {sm::WorldState{}});
  EXPECT_TRUE(depleted.tiles.empty());
}

TEST_F(Dispatcher, ChatListsKeepTheirNewestHundredLines) {
  run(AppState::Game, {sm::Chat{"ann", "public", 1, false}});
  EXPECT_EQ(marked, names<ChatLog>());
  run(AppState::Game, {sm::Chat{"ann", "private", 2, true}});
  EXPECT_EQ(marked, (names<ChatLog, ChatExtras>()));
  // The two lines above are removed so that the counts below start from zero.
  chat.entries.clear();
  extras.entries.clear();

  // The 101 lines "0" to "100" are one too many, so "0" falls out of the chat. The even numbers
  // are private, which makes 51 lines in the extras, still below their own limit.
  std::vector<ServerMessage> batch;
  for (int i = 0; i < 101; ++i)
    batch.push_back(sm::Chat{"ann", std::to_string(i), i, i % 2 == 0});
  run(AppState::Game, std::move(batch));
  ASSERT_EQ(chat.entries.size(), 100u);
  EXPECT_EQ(chat.entries.front().text, "1");
  EXPECT_EQ(chat.entries.back().text, "100");
  EXPECT_EQ(extras.entries.size(), 51u) << "private lines go to both lists";
  EXPECT_EQ(extras.entries.back().text, "100");

  // Lines made by the client itself follow the same limit: of 150 the first 50, "refused 0" to
  // "refused 49", are pushed out of both lists.
  for (int i = 0; i < 150; ++i)
    push_private(chat, extras, "refused " + std::to_string(i));
  EXPECT_EQ(chat.entries.size(), 100u);
  EXPECT_EQ(extras.entries.size(), 100u);
  EXPECT_EQ(chat.entries.front().text, "refused 50");
  EXPECT_EQ(extras.entries.back().text, "refused 149");
}

TEST_F(Dispatcher, EachContentMessageRaisesItsCounterByExactlyOne) {
  run(AppState::Game, {});
  EXPECT_TRUE(marked.empty()) << "an empty inbox writes nothing";

  const shared::Inventory chest = shared::Inventory::make(6, 3);
  // Several kinds of content share one batch, so a counter raised by a neighbouring message would
  // show as 2.
  run(AppState::Game, {sm::AdminAccounts{{{"root", true, 2}}}, sm::CharacterList{{}, 4, {"Warrior"}},
                       sm::VendorStock{"smith", {{"Cap", 10, true, {}}}, {}}, sm::CorpseLoot{17, {}, 40},
                       sm::HouseChest{12, -3, chest, 99}, sm::WorldState{}});
  // HudFlags is marked because the corpse loot and the house chest each open their window. The
  // second step below has neither of them, and there the flags stay unmarked.
  EXPECT_EQ(marked, (names<AdminAccounts, Session, VendorShop, CorpseLootState, HudFlags, HouseChestState,
                           WorldState, DepletedNodes>()));
  EXPECT_EQ(admin_accounts.revision, 1u);
  EXPECT_EQ(admin_accounts.accounts.size(), 1u);
  EXPECT_EQ(session.revision, 1u);
  EXPECT_EQ(session.max_characters, 4u);
  EXPECT_EQ(session.unlocked_classes, std::vector<std::string>{"Warrior"});
  EXPECT_EQ(shop.revision, 1u);
  EXPECT_EQ(shop.npc_id, "smith");
  EXPECT_FALSE(hud.vendor.has_value()) << "a vendor stock opens no window";
  EXPECT_EQ(corpse_loot.revision, 1u);
  EXPECT_EQ(corpse_loot.corpse_id, 17u);
  EXPECT_EQ(corpse_loot.coins, 40);
  EXPECT_EQ(hud.corpse, 17u);
  EXPECT_EQ(house_chest.revision, 1u);
  EXPECT_EQ(house_chest.tile, (shared::TileCoord{12, -3}));
  ASSERT_TRUE(house_chest.items.has_value());
  EXPECT_EQ(house_chest.items->slots.size(), 6u);
  EXPECT_EQ(hud.house_chest, (shared::TileCoord{12, -3}));
  EXPECT_EQ(world.revision, 1u);

  // The same content again still counts.
  run(AppState::Game, {sm::VendorStock{"smith", {{"Cap", 10, true, {}}}, {}}, sm::WorldState{}});
  EXPECT_EQ(marked, (names<VendorShop, WorldState, DepletedNodes>()));
  EXPECT_EQ(shop.revision, 2u);
  EXPECT_EQ(world.revision, 2u);
}

TEST_F(Dispatcher, PlayerDataReplacesTheOwnDataAndMarksItChanged) {
  run(AppState::Game, {sm::PlayerData{shared::Inventory::make(3, 3), {{"MainHand", "Sword"}}, {}, 1234}});
  // Two separate signs of the change are checked: the resource's tick here, and the data's own
  // flag `changed` at the end.
  EXPECT_EQ(marked, names<PlayerData>());
  ASSERT_TRUE(player.inventory.has_value());
  EXPECT_EQ(player.inventory->slots.size(), 3u);
  EXPECT_EQ(player.equipment.at("MainHand"), "Sword");
  EXPECT_EQ(player.coins, 1234);
  EXPECT_TRUE(player.changed);
}

TEST_F(Dispatcher, AttacksHealsAndExperienceBecomeEffectEvents) {
  // The coordinates run from 1 to 8 without repeating, so a swapped axis or a mix-up of attacker
  // and target would show. The identifiers contain a colon and a comma and have to pass through as
  // they are.
  run(AppState::Game,
      {sm::Attack{shared::TargetType::Player,
                  "ann:bo",
                  shared::TargetType::Node,
                  "3,4",
                  0,
                  "axe",
                  {1.0f, 2.0f},
                  {3.0f, 4.0f}},
       sm::Heal{shared::TargetType::Player, "ann:bo", 15, {5.0f, 6.0f}}, sm::Xp{40, {7.0f, 8.0f}}});
  EXPECT_TRUE(marked.empty()) << "effects are events, not state";
  // The events keep the order of the batch, which is why each index below can expect one kind. The
  // null checks end the test before a wrong kind is dereferenced.
  const auto events = effects();
  ASSERT_EQ(events.size(), 3u);
  const auto* attack = std::get_if<FxEvent::Attack>(&events[0].value);
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->attacker_id, "ann:bo");
  EXPECT_EQ(attack->attacker_type, shared::TargetType::Player);
  EXPECT_EQ(attack->target_type, shared::TargetType::Node);
  EXPECT_EQ(attack->attacker_pos.x, 1.0f);
  EXPECT_EQ(attack->target_pos.y, 4.0f);
  const auto* heal = std::get_if<FxEvent::Heal>(&events[1].value);
  ASSERT_NE(heal, nullptr);
  EXPECT_EQ(heal->amount, 15);
  EXPECT_EQ(heal->target_pos.x, 5.0f);
  const auto* xp = std::get_if<FxEvent::Xp>(&events[2].value);
  ASSERT_NE(xp, nullptr);
  EXPECT_EQ(xp->amount, 40);
  EXPECT_EQ(xp->target_pos.y, 8.0f);
}

TEST_F(Dispatcher, GatherStartReplacesAndGatherEndClears) {
  // Stamped on the app's clock, which tests drive by hand.
  time.elapsed = std::chrono::seconds(5);
  // The second start arrives without an end in between and simply takes the place of the first.
  run(AppState::Game, {sm::GatherStart{1, 2, 3.0f}, sm::GatherStart{4, 5, 6.0f}});
  EXPECT_EQ(marked, names<GatherProgress>());
  ASSERT_TRUE(gather.running.has_value());
  EXPECT_EQ(gather.running->tx, 4);
  EXPECT_EQ(gather.running->duration_secs, 6.0f);
  EXPECT_EQ(gather.running->started, std::chrono::seconds(5));
  // The item name and the amount go into none of the tracked resources; the end only clears the
  // progress.
  run(AppState::Game, {sm::GatherEnd{"Oak Log", 2}});
  EXPECT_EQ(marked, names<GatherProgress>());
  EXPECT_FALSE(gather.running.has_value());
}

TEST_F(Dispatcher, AdminAndPasswordAnswersCloseTheirWindows) {
  hud.admin = true;
  run(AppState::Game, {sm::AdminStatus{true}});
  // Gaining the right touches the session alone and leaves an open admin window as it is; losing
  // it closes the window, which marks the HUD flags too.
  EXPECT_EQ(marked, names<Session>());
  EXPECT_TRUE(session.is_admin);
  EXPECT_TRUE(hud.admin);
  run(AppState::Game, {sm::AdminStatus{false}});
  EXPECT_EQ(marked, (names<Session, HudFlags>()));
  EXPECT_FALSE(session.is_admin);
  EXPECT_FALSE(hud.admin);

  hud.pw_change = true;
  // A refusal leaves the password window open and the HUD flags unmarked; just the success below
  // closes it.
  run(AppState::Characters, {sm::PasswordChangeFail{"wrong"}});
  EXPECT_EQ(marked, (names<Session, ChatLog, ChatExtras>()));
  EXPECT_TRUE(hud.pw_change);
  run(AppState::Characters, {sm::PasswordChangeOk{}});
  EXPECT_EQ(marked, (names<Session, ChatLog, ChatExtras, HudFlags>()));
  EXPECT_FALSE(hud.pw_change);
}

}  // namespace
}  // namespace client
