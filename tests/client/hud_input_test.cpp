/*
 * Checks how the HUD turns keys, clicks and picks into window flags, target changes and messages
 * to the server. Rules such as the Escape order, the tints and the reach limits are called
 * directly with tables of cases. Tests on focus and whole key paths run the full client through
 * HudGame, where a key needs a frame for its press and another for its release. Object clicks use
 * PickBench, a small app with only the HUD input system, which is given a finished pick instead of
 * a pointer ray.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/app/state.hpp"
#include "client/ui/hud/hud_input.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/ui/hud/pause.hpp"
#include "client/ui/screens/password.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/world/camera.hpp"
#include "client/world/input_state.hpp"
#include "engine/app/app.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "hud_game.hpp"

namespace client {
namespace {

namespace cm = shared::client_message;
using engine::KeyCode;

// For each position in the order, opens that step and all later ones, applies one Escape, and
// compares the flags with a copy in which just that one step is closed.
TEST(HudEscape, ClosesTheFirstOpenThingOfTheOrderAndOnlyThat) {
  // Everything from a step on is open; the Escape closes that step and leaves the rest.
  const EscapeStep order[] = {
      EscapeStep::CharView, EscapeStep::DemolishConfirm, EscapeStep::PasswordDialog, EscapeStep::Vendor,
      EscapeStep::Corpse,   EscapeStep::HouseChest,      EscapeStep::TradeChest,     EscapeStep::Inventory,
      EscapeStep::Player,   EscapeStep::Admin,           EscapeStep::Tune,           EscapeStep::Target,
      EscapeStep::Pause};
  for (std::size_t from = 0; from < std::size(order); ++from) {
    SCOPED_TRACE(from);
    // Compares the enum's numeric value with the array index, so the enumerators must stand in the
    // same order as the array above. From 3 on, for example, Vendor and later steps are open,
    // while the first three are closed.
    const auto open = [&](EscapeStep step) { return static_cast<std::size_t>(step) >= from; };
    bool view = open(EscapeStep::CharView);
    HudFlags flags;
    flags.demolish_confirm = open(EscapeStep::DemolishConfirm);
    flags.pw_change = open(EscapeStep::PasswordDialog);
    if (open(EscapeStep::Vendor)) flags.vendor = "npc_1";
    if (open(EscapeStep::Corpse)) flags.corpse = 7u;
    if (open(EscapeStep::HouseChest)) flags.house_chest = shared::TileCoord{3, 4};
    flags.trade_chest = open(EscapeStep::TradeChest);
    flags.inventory = open(EscapeStep::Inventory);
    flags.player = open(EscapeStep::Player);
    flags.admin = open(EscapeStep::Admin);
    flags.tune = open(EscapeStep::Tune);
    flags.pause = true;  // an open pause menu stays open while things behind it close
    CurrentTarget target;
    if (open(EscapeStep::Target)) target = CurrentTarget{"mob_3", shared::TargetType::Mob};

    const bool view_before = view;
    // The copy is taken before the Escape, so a flag changed by mistake shows up in the comparison
    // of the whole struct.
    const HudFlags before = flags;
    EXPECT_EQ(apply_escape(view, flags, target), order[from]);
    HudFlags expected = before;
    switch (order[from]) {
      case EscapeStep::CharView:
        EXPECT_FALSE(view);
        break;
      case EscapeStep::DemolishConfirm:
        expected.demolish_confirm = false;
        break;
      case EscapeStep::PasswordDialog:
        expected.pw_change = false;
        break;
      case EscapeStep::Vendor:
        expected.vendor.reset();
        break;
      case EscapeStep::Corpse:
        expected.corpse.reset();
        break;
      case EscapeStep::HouseChest:
        expected.house_chest.reset();
        break;
      case EscapeStep::TradeChest:
        expected.trade_chest = false;
        break;
      case EscapeStep::Inventory:
        expected.inventory = false;
        break;
      case EscapeStep::Player:
        expected.player = false;
        break;
      case EscapeStep::Admin:
        expected.admin = false;
        break;
      case EscapeStep::Tune:
        expected.tune = false;
        break;
      // The target lives outside HudFlags, so the expected flags stay as they were, with the pause
      // menu still open.
      case EscapeStep::Target:
        EXPECT_EQ(target.target_type, shared::TargetType::None);
        EXPECT_TRUE(target.target_id.empty());
        break;
      case EscapeStep::Pause:
        expected.pause = false;
        break;
    }
    EXPECT_EQ(flags, expected);
    // The character view is no flag either. It must come through unchanged in every round except
    // the one that closes it.
    if (order[from] != EscapeStep::CharView) {
      EXPECT_EQ(view, view_before);
    }
  }
}

// Plays the order through real key presses: four taps close the inventory, then the player window,
// then drop the target, and only then open the pause menu.
TEST(HudEscape, WindowsThenTargetThenThePauseMenu) {
  HudGame game;
  game.enter_game();
  game.get<HudFlags>().inventory = true;
  game.get<HudFlags>().player = true;
  game.get<CurrentTarget>() = CurrentTarget{"mob_3", shared::TargetType::Mob};
  // Discards the messages sent so far, so that the count below covers only these Escapes.
  game.sent();

  game.tap(KeyCode::Escape);
  EXPECT_FALSE(game.get<HudFlags>().inventory);
  EXPECT_TRUE(game.get<HudFlags>().player);
  game.tap(KeyCode::Escape);
  EXPECT_FALSE(game.get<HudFlags>().player);
  EXPECT_EQ(game.get<CurrentTarget>().target_type, shared::TargetType::Mob);
  game.tap(KeyCode::Escape);
  EXPECT_EQ(game.get<CurrentTarget>().target_type, shared::TargetType::None);
  EXPECT_FALSE(game.get<HudFlags>().pause);
  // Closing windows sends no SetTarget; the single one comes from the third Escape, which also has
  // to tell the server.
  const auto sent = game.sent();
  ASSERT_EQ(game.sent_count<cm::SetTarget>(sent), 1u);
  for (const shared::ClientMessage& message : sent) {
    if (std::holds_alternative<cm::SetTarget>(message)) {
      // The inner parentheses keep the commas within the braces from splitting the macro's
      // argument.
      EXPECT_TRUE((message == shared::ClientMessage{cm::SetTarget{shared::TargetType::None, "", false}}));
    }
  }
  game.tap(KeyCode::Escape);
  EXPECT_TRUE(game.get<HudFlags>().pause);
  EXPECT_EQ(game.count<PauseRoot>(), 1u);

  // Behind the open pause menu a window closes first, and the menu stays.
  game.get<HudFlags>().inventory = true;
  game.tap(KeyCode::Escape);
  EXPECT_FALSE(game.get<HudFlags>().inventory);
  EXPECT_TRUE(game.get<HudFlags>().pause);
}

// The chat and the window order both see the same key press. The inventory is open as a witness:
// it would close if the press were used twice.
TEST(HudEscape, AnEscapeThatClosesTheChatDoesNothingElse) {
  HudGame game(false);
  game.enter_game();
  game.get<HudFlags>().inventory = true;
  game.tap(KeyCode::Enter);
  ASSERT_TRUE(game.get<HudFlags>().chat_input);
  game.tap(KeyCode::Escape);
  EXPECT_FALSE(game.get<HudFlags>().chat_input);
  EXPECT_TRUE(game.get<HudFlags>().inventory);
  EXPECT_FALSE(game.get<HudFlags>().pause);
}

// While a deed is being placed, the window order must ignore Escape, so the open inventory stays.
TEST(HudEscape, APlacementKeepsEscapeForItself) {
  HudGame game(false);
  game.enter_game();
  game.get<HudFlags>().inventory = true;
  game.get<PlacingDeed>().active = true;
  game.tap(KeyCode::Escape);
  EXPECT_TRUE(game.get<HudFlags>().inventory);
}

TEST(HudHotkeys, ToggleByPhysicalKeyAndSeveralInOneFrame) {
  HudGame game;
  game.enter_game();
  // Both presses land in one frame, so a handler that stopped after its first key would leave the
  // player window closed.
  game.script().press(KeyCode::I).press(KeyCode::E).next_frame().release(KeyCode::I).release(KeyCode::E);
  game.frame(2);
  EXPECT_TRUE(game.get<HudFlags>().inventory);
  EXPECT_TRUE(game.get<HudFlags>().player);

  // Q enters the character view and leaves it again.
  game.tap(KeyCode::Q);
  EXPECT_TRUE(game.get<CharView>().active);
  game.tap(KeyCode::Q);
  EXPECT_FALSE(game.get<CharView>().active);

  // Empties the peer first, so the count belongs to the Digit1 press alone.
  game.sent();
  game.tap(KeyCode::Digit1);
  EXPECT_EQ(game.sent_count<cm::ToggleAutoAttack>(game.sent()), 1u);
}

// Keyboard capture holds back hotkeys only. The round buttons are clicked with the pointer and
// therefore work even while a field owns the keys.
TEST(HudHotkeys, AFocusedPasswordFieldTakesTheKeysButNotTheRoundButtons) {
  HudGame game;
  game.enter_game();
  game.get<HudFlags>().pw_change = true;
  // The first frame builds the dialog and the next lays it out; the click needs the field's box to
  // find its centre.
  game.frame(2);
  game.click(game.one<PwOldField>());
  ASSERT_EQ(game.get<TextFocus>().field, game.one<PwOldField>());
  EXPECT_TRUE(game.get<KeyboardCaptured>().value);
  game.sent();

  // Escape is part of the list because it too must stay with the focused field and leave the
  // dialog open.
  for (const KeyCode key : {KeyCode::I, KeyCode::E, KeyCode::Q, KeyCode::Digit1, KeyCode::Escape})
    game.tap(key);
  EXPECT_FALSE(game.get<HudFlags>().inventory);
  EXPECT_FALSE(game.get<HudFlags>().player);
  EXPECT_FALSE(game.get<CharView>().active);
  EXPECT_TRUE(game.get<HudFlags>().pw_change) << "Escape was typed into the field, not obeyed";
  EXPECT_EQ(game.sent_count<cm::ToggleAutoAttack>(game.sent()), 0u);

  // With the chat holding the keyboard, the round buttons still work.
  game.get<HudFlags>().pw_change = false;
  game.tap(KeyCode::Enter);
  ASSERT_TRUE(game.get<HudFlags>().chat_input);
  ASSERT_TRUE(game.get<KeyboardCaptured>().value);
  // The entities are gathered before the clicks, because each click runs frames that may change
  // the world during a query.
  std::vector<engine::Entity> circles;
  for (const auto& [entity, button] : game.app.world().query<engine::Entity, const CircleButton>())
    circles.push_back(entity);
  ASSERT_EQ(circles.size(), 2u);
  for (const engine::Entity circle : circles)
    game.click(circle);
  EXPECT_TRUE(game.get<HudFlags>().inventory);
  EXPECT_TRUE(game.get<HudFlags>().player);
}

// The keyboard is captured by an open chat or by focus on a living field. The chat bar is the
// exception: focus on it counts only while the chat is open.
TEST(HudCapture, WhoOwnsTheKeyboard) {
  HudGame game(false);
  game.enter_game();
  // The password field exists only while its dialog is open, and one() below needs it.
  game.get<HudFlags>().pw_change = true;
  game.frame(2);
  struct Case {
    const char* name;
    int focus;  // 0 none, 1 the password field, 2 the chat bar, 3 a despawned entity
    bool chat_open;
    bool captured;
  };
  const Case cases[] = {
      {"password field", 1, false, true},    {"password field, chat open", 1, true, true},
      {"chat bar, closed", 2, false, false}, {"chat bar, open", 2, true, true},
      {"despawned", 3, false, false},        {"nothing, chat open", 0, true, true},
  };
  // Leaves a handle to an entity that no longer exists, as when a screen is torn down under its
  // focused field. Such a focus must not keep the keyboard.
  const engine::Entity gone = game.app.world().spawn();
  game.app.world().despawn(gone);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<engine::Entity> focus;
    if (c.focus == 1) focus = game.one<PwOldField>();
    if (c.focus == 2) focus = game.one<ChatBar>();
    if (c.focus == 3) focus = gone;
    // Focus and chat flag are set directly, which allows pairs that ordinary input would not leave
    // behind, such as the bar focused while closed.
    game.get<TextFocus>().field = focus;
    game.get<HudFlags>().chat_input = c.chat_open;
    game.app.update();
    EXPECT_EQ(game.get<KeyboardCaptured>().value, c.captured);
  }
}

// The button is present in all three checks and only its display changes; one() would report a
// failure if it were removed. The flag is followed in both directions without entering the game
// again.
TEST(HudAdmin, TheAdminButtonShowsOnlyToAdministrators) {
  HudGame game(false);
  game.enter_game();
  const auto display = [&] {
    return game.app.world().get<engine::UiNode>(game.one<AdminOpenButton>())->display;
  };
  EXPECT_EQ(display(), engine::Display::None);
  game.get<Session>().is_admin = true;
  game.frame();
  EXPECT_EQ(display(), engine::Display::Flex);
  game.get<Session>().is_admin = false;
  game.frame();
  EXPECT_EQ(display(), engine::Display::None);
}

// Hover moves each colour channel 22 % of the way to white: 0.12 + 0.88 * 0.22 = 0.3136. A press
// multiplies by 0.7: 0.25 * 0.7 = 0.175. Alpha stays the same in both, so a translucent plate
// keeps its transparency.
TEST(HudFx, HoverAndPressTints) {
  struct Case {
    glm::vec4 base;
    bool pressed;
    glm::vec4 tint;
  };
  const Case cases[] = {
      {{0.12f, 0.12f, 0.16f, 0.92f}, false, {0.3136f, 0.3136f, 0.3448f, 0.92f}},  // the player plate
      {{0.25f, 0.28f, 0.30f, 1.0f}, true, {0.175f, 0.196f, 0.21f, 1.0f}},         // a HUD button
      {{0.2f, 0.6f, 0.7f, 1.0f}, false, {0.376f, 0.688f, 0.766f, 1.0f}},          // a selected tab
  };
  for (const Case& c : cases) {
    const glm::vec4 tint = c.pressed ? press_colour(c.base) : hover_colour(c.base);
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(tint[i], c.tint[i], 1e-6f) << i;
  }
}

// Runs the tint system alone on two hovered nodes. The system keeps the idle colour in BtnFx,
// since the background itself is overwritten by the tint and could not be restored from it.
TEST(HudFx, TakesOverTheIdleColourThenTintsAndAdoptsARecolour) {
  engine::App app;
  app.add_systems(engine::Update, engine::system<&hud_fx_system>());
  engine::World& world = app.world();
  const glm::vec4 panel{0.12f, 0.12f, 0.16f, 0.92f};
  const engine::Entity node = world.spawn();
  world.insert(node, engine::PointerState::Hovered);
  world.insert(node, engine::BackgroundColor{panel});
  // Hovered like the other node, but marked NoFx, so it must neither get a BtnFx nor change its
  // colour.
  const engine::Entity veil = world.spawn();
  world.insert(veil, engine::PointerState::Hovered);
  world.insert(veil, engine::BackgroundColor{{0.0f, 0.0f, 0.0f, 0.5f}});
  world.insert(veil, NoFx{});

  // The first frame only records the idle colour.
  app.update();
  ASSERT_NE(world.get<BtnFx>(node), nullptr);
  EXPECT_EQ(world.get<BtnFx>(node)->base, panel);
  EXPECT_EQ(world.get<engine::BackgroundColor>(node)->color, panel);
  EXPECT_EQ(world.get<BtnFx>(veil), nullptr);

  // The steps build on each other: each starts from the colours and state that the one before it
  // left.
  struct Step {
    engine::PointerState state;
    std::optional<glm::vec4> recolour;  // another system's colour, set before the frame
    glm::vec4 background;
    glm::vec4 base;
  };
  // Another system may recolour a node while it is tinted or idle. The new colour then becomes the
  // base, so a hover tints the selected colour and leaving returns to it, not to the panel colour.
  const glm::vec4 selected{0.2f, 0.6f, 0.7f, 1.0f};
  const Step steps[] = {
      {engine::PointerState::Hovered, {}, hover_colour(panel), panel},
      {engine::PointerState::Pressed, {}, press_colour(panel), panel},
      {engine::PointerState::None, {}, panel, panel},
      {engine::PointerState::Hovered, selected, hover_colour(selected), selected},
      {engine::PointerState::None, {}, selected, selected},
  };
  for (const Step& step : steps) {
    *world.get_mut<engine::PointerState>(node) = step.state;
    // Written before the update, so the system meets a background that it did not set itself.
    if (step.recolour) world.get_mut<engine::BackgroundColor>(node)->color = *step.recolour;
    app.update();
    EXPECT_EQ(world.get<engine::BackgroundColor>(node)->color, step.background);
    EXPECT_EQ(world.get<BtnFx>(node)->base, step.base);
  }
  EXPECT_EQ(world.get<engine::BackgroundColor>(veil)->color, glm::vec4(0.0f, 0.0f, 0.0f, 0.5f));
}

// The limits are inclusive: a distance of 10 is within VENDOR_REACH and 10.01 is not. From (1, 1)
// to (1, 7) is exactly 6, the limit for corpses.
TEST(HudReach, TheLimitItselfIsInReachAndOwnersFoldOnlyAscii) {
  EXPECT_TRUE(in_reach({0.0f, 0.0f}, {10.0f, 0.0f}, VENDOR_REACH));
  EXPECT_FALSE(in_reach({0.0f, 0.0f}, {10.01f, 0.0f}, VENDOR_REACH));
  EXPECT_TRUE(in_reach({1.0f, 1.0f}, {1.0f, 7.0f}, CORPSE_REACH));
  struct Case {
    const char* owner;
    const char* account;
    bool same;
  };
  // The names are given as UTF-8 bytes. The two accented letters differ in their second byte,
  // which ASCII folding leaves alone, so they do not match. Two empty names count as the same
  // owner.
  const Case cases[] = {
      {"ALICE", "alice", true},
      {"alice", "alice", true},
      {"Alice", "alicE", true},
      {"\xc3\x89mile", "\xc3\xa9mile", false},  // É and é differ beyond ASCII
      {"alice", "alice2", false},
      {"bob", "alice", false},
      {"", "", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(same_owner(c.owner, c.account), c.same) << c.owner << " / " << c.account;
}

}  // namespace
}  // namespace client

namespace client {
namespace {

// The HUD's input alone, fed a pick by hand, its network client connected to a reading peer.
struct PickBench {
  // Inserts the resources for the input system by hand, because no plugin does it here. A resource
  // the system newly needs has to be added to this list too. The peer comes last, since it
  // connects to the NetClient already stored in the world.
  PickBench() {
    app.insert_resource(engine::InputState<KeyCode>{});
    app.insert_resource(KeyboardCaptured{});
    app.insert_resource(PlacingDeed{});
    app.insert_resource(PickResult{});
    app.insert_resource(WorldState{});
    app.insert_resource(HudFlags{});
    app.insert_resource(VendorUi{});
    app.insert_resource(CurrentTarget{});
    app.insert_resource(CharView{});
    app.insert_resource(NetClient{});
    Session session;
    session.account_name = "alice";
    session.character_name = "Ann";
    app.insert_resource(session);
    app.add_systems(engine::Update, engine::system<&hud_input_system>());
    peer.emplace(get<NetClient>());
  }
  // Dereferences without a check, so it may only be used for resources inserted in the
  // constructor.
  template <class T>
  T& get() {
    return *app.world().resource_mut<T>();
  }
  // Ground coordinates go to x and z. The height of 3 must not count towards reach: with it, a
  // vendor at 10 would be about 10.44 away and the limit case would fail. The actor is the
  // player's own because its id uses the session's char_key().
  void stand_at(glm::vec2 ground) {
    const engine::Entity me = app.world().spawn();
    app.world().insert(me, EntityId{EntityId::Player{get<Session>().char_key()}});
    app.world().insert(me, RenderTarget{{ground.x, 3.0f, ground.y}});
  }
  // Writes the pick anew for every click and runs one frame, so two calls count as two separate
  // clicks.
  void click(EntityId picked, glm::vec2 pos) {
    get<PickResult>() = PickResult{.picked = std::move(picked), .pos = pos, .missed = false};
    app.update();
  }

  // Declared before the peer, so the peer is destroyed first, while the NetClient it was built
  // from still exists.
  engine::App app;
  std::optional<Peer> peer;
};

shared::HouseSnapshot house(int32_t tx, int32_t ty, shared::HouseKind kind, std::string owner) {
  shared::HouseSnapshot snapshot;
  snapshot.tx = tx;
  snapshot.ty = ty;
  snapshot.kind = kind;
  snapshot.owner = owner;
  return snapshot;
}

// Each case makes its clicks on a fresh bench and then compares the messages, the flags and the
// vendor tab. A vendor opens at once and asks the server, the trade chest opens without a message,
// and a house only sends a request, leaving its flag unset.
TEST(HudPick, ClicksOnObjectsInReachOpenTheirWindowsOrAskTheServer) {
  using shared::ClientMessage;
  using shared::HouseKind;
  const EntityId npc{EntityId::Npc{"npc_7"}};
  const EntityId corpse{EntityId::Corpse{42}};
  const EntityId chest{EntityId::TradeChest{}};
  const EntityId own_house{EntityId::House{20, 30}};
  // The own house's corner is (20, 30); 8 units from it along x.
  const glm::vec2 by_house{28.0f, 30.0f};
  struct Case {
    const char* name;
    EntityId picked;
    glm::vec2 pos;
    // Empty while the player's own actor is not in the world yet; without a position to measure
    // from, a click does nothing.
    std::optional<glm::vec2> me;
    std::vector<shared::HouseSnapshot> houses;
    HudFlags before;
    int clicks;
    // Compared as a whole list, so an extra message or another order fails as well.
    std::vector<ClientMessage> sent;
    HudFlags after;
    uint8_t tab;  // the vendor tab afterwards; it starts on Sell
  };
  HudFlags vendor_open;
  vendor_open.vendor = "npc_7";
  HudFlags other_vendor;
  other_vendor.vendor = "npc_2";
  HudFlags chest_flag;
  chest_flag.trade_chest = true;
  HudFlags corpse_open;
  corpse_open.corpse = 42u;
  HudFlags house_open;
  house_open.house_chest = shared::TileCoord{20, 30};
  // The owner is in capitals while the session's account is "alice", so the house cases also pass
  // through the ASCII folding.
  const std::vector<shared::HouseSnapshot> alices = {house(20, 30, HouseKind::House, "ALICE")};
  // House reach is measured from the corner tile, not from the clicked point. Standing at (28.01,
  // 30) is about 6.7 from the click at (21.5, 31.5) but 8.01 from the corner (20, 30), so nothing
  // is sent. When two houses share a tile, the first one decides. A corpse is asked for again on
  // each click even if its window is open, unlike the vendor and the chests.
  const std::vector<Case> cases = {
      {"vendor at 10",
       npc,
       {10.0f, 0.0f},
       glm::vec2{0.0f},
       {},
       {},
       1,
       {cm::OpenVendor{"npc_7"}},
       vendor_open,
       0},
      {"vendor at 10.01", npc, {10.01f, 0.0f}, glm::vec2{0.0f}, {}, {}, 1, {}, {}, 1},
      {"its vendor open", npc, {1.0f, 0.0f}, glm::vec2{0.0f}, {}, vendor_open, 1, {}, vendor_open, 1},
      {"another vendor open",
       npc,
       {1.0f, 0.0f},
       glm::vec2{0.0f},
       {},
       other_vendor,
       1,
       {cm::OpenVendor{"npc_7"}},
       vendor_open,
       0},
      {"no own actor yet", npc, {1.0f, 0.0f}, std::nullopt, {}, {}, 1, {}, {}, 1},
      {"corpse at 6, twice",
       corpse,
       {0.0f, 6.0f},
       glm::vec2{0.0f},
       {},
       corpse_open,
       2,
       {cm::LootCorpse{42}, cm::LootCorpse{42}},
       corpse_open,
       1},
      {"corpse beyond 6", corpse, {0.0f, 6.01f}, glm::vec2{0.0f}, {}, {}, 1, {}, {}, 1},
      {"trade chest at 6", chest, {6.0f, 0.0f}, glm::vec2{0.0f}, {}, {}, 1, {}, chest_flag, 1},
      {"trade chest already open",
       chest,
       {6.0f, 0.0f},
       glm::vec2{0.0f},
       {},
       chest_flag,
       1,
       {},
       chest_flag,
       1},
      {"trade chest beyond 6", chest, {6.01f, 0.0f}, glm::vec2{0.0f}, {}, {}, 1, {}, {}, 1},
      {"own house at 8 from the corner",
       own_house,
       {21.5f, 31.5f},
       by_house,
       alices,
       {},
       1,
       {cm::OpenHouseChest{20, 30}},
       {},
       1},
      {"own house beyond 8", own_house, {21.5f, 31.5f}, glm::vec2{28.01f, 30.0f}, alices, {}, 1, {}, {}, 1},
      {"own chapel",
       own_house,
       {21.5f, 31.5f},
       by_house,
       {house(20, 30, HouseKind::Chapel, "alice")},
       {},
       1,
       {},
       {},
       1},
      {"own tavern",
       own_house,
       {21.5f, 31.5f},
       by_house,
       {house(20, 30, HouseKind::Tavern, "alice")},
       {},
       1,
       {},
       {},
       1},
      {"another owner",
       own_house,
       {21.5f, 31.5f},
       by_house,
       {house(20, 30, HouseKind::House, "bob")},
       {},
       1,
       {},
       {},
       1},
      {"no house on the tile",
       own_house,
       {21.5f, 31.5f},
       by_house,
       {house(21, 30, HouseKind::House, "alice")},
       {},
       1,
       {},
       {},
       1},
      {"a later house on the same tile",
       own_house,
       {21.5f, 31.5f},
       by_house,
       {house(20, 30, HouseKind::House, "bob"), house(20, 30, HouseKind::House, "alice")},
       {},
       1,
       {},
       {},
       1},
      {"that chest open", own_house, {21.5f, 31.5f}, by_house, alices, house_open, 1, {}, house_open, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new bench for each case keeps flags, actors and messages of one case out of the next.
    PickBench bench;
    if (c.me) bench.stand_at(*c.me);
    bench.get<WorldState>().snapshot.houses = c.houses;
    bench.get<HudFlags>() = c.before;
    // Starts away from tab 0, so that the reset on opening a vendor can be seen, as can a click
    // that leaves the tab alone.
    bench.get<VendorUi>().tab = VENDOR_TAB_SELL;
    for (int i = 0; i < c.clicks; ++i)
      bench.click(c.picked, c.pos);
    EXPECT_EQ(bench.peer->received(), c.sent);
    EXPECT_EQ(bench.get<HudFlags>(), c.after);
    EXPECT_EQ(bench.get<VendorUi>().tab, c.tab);
  }
}

// The same ownership rule as in same_owner, here followed through a click to the message. The last
// case shows that an accented name does work when its bytes are equal.
TEST(HudPick, OwnersMatchWithOnlyAsciiLettersFolded) {
  struct Case {
    const char* owner;
    const char* account;
    bool opens;
  };
  const Case cases[] = {{"ALICE", "alice", true},
                        {"\xc3\x89mile", "\xc3\xa9mile", false},
                        {"\xc3\xa9mile", "\xc3\xa9mile", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    PickBench bench;
    bench.get<Session>().account_name = c.account;
    // Stands on the house's corner, at distance 0, so the owner's name alone decides the outcome.
    bench.stand_at({20.0f, 30.0f});
    bench.get<WorldState>().snapshot.houses = {house(20, 30, shared::HouseKind::House, c.owner)};
    bench.click(EntityId{EntityId::House{20, 30}}, {21.5f, 31.5f});
    EXPECT_EQ(bench.peer->received().size(), c.opens ? 1u : 0u);
  }
}

}  // namespace
}  // namespace client
