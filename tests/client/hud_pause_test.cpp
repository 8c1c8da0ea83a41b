/*
 * Plays frames of the client's game screen to check what the pause menu and the password dialog
 * do, and that a click on them does not also pick something in the world behind. PauseGame enters
 * the game and opens the menu with Escape before a test body starts; NpcUnderPointer adds a
 * recording system after the HUD's input and puts a vendor under a chosen screen point. The tests
 * click nodes, then read resources, count marker components and look at the messages sent. Reading
 * the sent messages also empties the list, so a bare sent() before an action throws away what
 * entering the game produced.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/ui/hud/hud_input.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/ui/hud/pause.hpp"
#include "client/ui/screens/password.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/world/camera.hpp"
#include "client/world/entities.hpp"
#include "client/world/input_order.hpp"
#include "client/world/input_state.hpp"
#include "client/world/pick.hpp"
#include "client/world/targets.hpp"
#include "engine/app/exit_request.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/log/field.hpp"
#include "engine/log/layer.hpp"
#include "engine/render/camera.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "hud_game.hpp"
#include "log_lines.hpp"

namespace client {
namespace {

namespace cm = shared::client_message;
using engine::KeyCode;

// The pause button with this caption.
engine::Entity pause_button(HudGame& game, std::string_view caption) {
  engine::World& world = game.app.world();
  for (const auto& [button, action] : world.query<engine::Entity, const PauseAction>()) {
    // The caption is held by the button's first child, not by the button itself. at(0) throws if a
    // button has no child.
    const engine::Entity label = world.get<engine::Children>(button)->entities.at(0);
    if (world.get<engine::UiText>(label)->text == caption) return button;
  }
  // The failure is recorded but does not stop the test, so the caller goes on with a default
  // entity.
  ADD_FAILURE() << "no pause button \"" << caption << "\"";
  return engine::Entity{};
}

// A game with the pause menu already open. Tests that look at sent messages or at the connection
// keep connect at its default; the others pass false and do without a connection.
struct PauseGame : HudGame {
  explicit PauseGame(bool connect = true) : HudGame(connect) {
    enter_game();
    // Escape sets the pause flag, and the frame after it gives the menu's tree time to follow the
    // flag.
    tap(KeyCode::Escape);
    frame();
  }
  // The interactive node whose caption is `caption`.
  engine::Entity button(std::string_view caption) {
    // Goes from the label up to its parent and accepts it only if the parent has a PointerState,
    // so plain text with the same words is passed over. The search covers the whole world, not
    // just the pause menu, which is why it also finds buttons of the settings screen and the
    // password dialog. The first match wins.
    for (const auto& [entity, text, parent] :
         app.world().query<engine::Entity, const engine::UiText, const engine::Parent>()) {
      if (text.text == caption && app.world().has<engine::PointerState>(parent.entity)) return parent.entity;
    }
    ADD_FAILURE() << "no button \"" << caption << "\"";
    return engine::Entity{};
  }
  std::vector<std::string> captions() {
    std::vector<std::string> out;
    // Reads the labels in child order, so comparing the result checks the order of the buttons as
    // well as their words. Each child of the root must have a text as its first child.
    for (const engine::Entity child : app.world().get<engine::Children>(one<PauseRoot>())->entities)
      out.push_back(
          app.world().get<engine::UiText>(app.world().get<engine::Children>(child)->entities.at(0))->text);
    return out;
  }
};

TEST(HudPause, TheMenuItsButtonsAndResume) {
  PauseGame game(false);
  ASSERT_EQ(game.count<PauseRoot>(), 1u);
  EXPECT_EQ(game.captions(),
            (std::vector<std::string>{"Resume", "Characters", "Settings", "Log Out", "Quit Game"}));
  const engine::Entity root = game.one<PauseRoot>();
  EXPECT_TRUE(game.app.world().has<BlocksClicks>(root));
  EXPECT_TRUE(game.app.world().has<engine::PointerState>(root));
  EXPECT_TRUE(game.app.world().has<NoFx>(root));
  EXPECT_EQ(game.app.world().get<engine::BackgroundColor>(root)->color, glm::vec4(0.0f, 0.0f, 0.0f, 0.5f));
  // The actions are compared as numbers, in the order of the buttons. Settings is third in the
  // menu but has the value 3, while Log Out is fourth with the value 2, so the order on screen is
  // not the order of the values.
  std::vector<int> actions;
  for (const engine::Entity child : game.app.world().get<engine::Children>(root)->entities)
    actions.push_back(static_cast<int>(*game.app.world().get<PauseAction>(child)));
  EXPECT_EQ(actions, (std::vector<int>{0, 1, 3, 2, 4}));

  // Over a button the pointer is over the HUD, so the click never reaches the world.
  game.script().cursor_to(game.centre_of(game.button("Resume")));
  game.frame(2);
  EXPECT_TRUE(game.get<UiHovered>().value);
  game.click(game.button("Resume"));
  // The click itself clears the flag; the check that the root is gone comes after one more frame.
  EXPECT_FALSE(game.get<HudFlags>().pause);
  game.frame();
  EXPECT_EQ(game.count<PauseRoot>(), 0u);
  game.tap(KeyCode::Escape);
  EXPECT_TRUE(game.get<HudFlags>().pause);
}

TEST(HudPause, CharactersLeavesTheWorld) {
  PauseGame game;
  // Empties the list of sent messages, so the count below covers what the click caused.
  game.sent();
  game.click(game.button("Characters"));
  EXPECT_EQ(game.state(), AppState::Characters);
  // Leaving the game state takes the pause menu down along with the rest of the HUD, and the
  // server is told exactly once.
  EXPECT_EQ(game.count<HudRoot>(), 0u);
  EXPECT_EQ(game.count<PauseRoot>(), 0u);
  EXPECT_EQ(game.sent_count<cm::LeaveWorld>(game.sent()), 1u);
}

TEST(HudPause, SettingsReturnsToAFreshGame) {
  PauseGame game(false);
  game.click(game.button("Settings"));
  EXPECT_EQ(game.state(), AppState::Settings);
  // The settings screen is told where its Back button must lead, since it was opened from a
  // running game.
  EXPECT_EQ(game.get<SettingsReturn>().state, AppState::Game);
  // Gives the settings screen a frame before its Back button is looked up by caption.
  game.frame();
  game.click(game.button("Back"));
  game.frame();
  EXPECT_EQ(game.state(), AppState::Game);
  EXPECT_EQ(game.count<HudRoot>(), 1u);
  // Coming back builds a new HUD with the pause flag cleared, so the menu the player left through
  // does not open again.
  EXPECT_FALSE(game.get<HudFlags>().pause);
  EXPECT_EQ(game.count<PauseRoot>(), 0u);
}

TEST(HudPause, LogOutSaysGoodbyeFirst) {
  PauseGame game;
  game.sent();
  game.click(game.button("Log Out"));
  EXPECT_EQ(game.state(), AppState::Intro);
  EXPECT_FALSE(game.get<NetClient>().connected());
  const auto sent = game.sent();
  // Must stop the test on an empty list, because back() on an empty vector is undefined.
  ASSERT_FALSE(sent.empty());
  // The goodbye has to be the last message before the connection closes; anything sent after it
  // would fail here.
  EXPECT_TRUE(std::holds_alternative<cm::Disconnect>(sent.back()));
  EXPECT_TRUE(game.peer->peer->sees_close());
  // Logging out returns to the intro and leaves the program running, unlike Quit Game.
  EXPECT_FALSE(game.get<engine::ExitRequest>().requested());
}

TEST(HudPause, QuitGameWithoutAConnectionExitsWithSuccess) {
  PauseGame game(false);
  game.click(game.button("Quit Game"));
  // Stops the test before the exit code is dereferenced if no exit was requested.
  ASSERT_TRUE(game.get<engine::ExitRequest>().requested());
  EXPECT_EQ(*game.get<engine::ExitRequest>().code, 0);
}

// Passwords never reach the log.
TEST(HudPasswordDialog, RunsInTheGameBlocksClicksAndKeepsPasswordsOutOfTheLog) {
  PauseGame game;
  // Closes the pause menu first, so the dialog is examined without another veil over the world.
  game.click(game.button("Resume"));
  // Setting the flag is enough to open the dialog; no button has to be clicked for it.
  game.get<HudFlags>().pw_change = true;
  game.frame(2);
  ASSERT_EQ(game.count<PwChangeRoot>(), 1u);
  const engine::Entity root = game.one<PwChangeRoot>();
  EXPECT_TRUE(game.app.world().has<BlocksClicks>(root));
  EXPECT_TRUE(game.app.world().has<engine::PointerState>(root));
  EXPECT_TRUE(game.app.world().has<NoFx>(root));
  // Anywhere over the veil, not only over its buttons, the pointer is over the HUD.
  game.script().cursor_to({40.0f, 500.0f});
  game.frame(2);
  EXPECT_TRUE(game.get<UiHovered>().value);
  EXPECT_EQ(game.app.world().get<engine::BackgroundColor>(root)->color, glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));

  game.sent();
  // Two submits with empty fields send two messages: the dialog stays open after a submit, and the
  // client passes empty passwords on instead of holding them back.
  game.click(game.button("Submit"));
  game.click(game.button("Submit"));
  const auto empty = game.sent();
  ASSERT_EQ(game.sent_count<cm::ChangePassword>(empty), 2u);
  // The list may hold other kinds of messages too, so the contents are compared just for password
  // changes.
  for (const shared::ClientMessage& message : empty) {
    if (std::holds_alternative<cm::ChangePassword>(message)) {
      EXPECT_TRUE(
          (message == shared::ClientMessage{cm::ChangePassword{.old_password = {""}, .new_password = {""}}}));
    }
  }

  // Added only after the empty submits, so it records the lines logged while the passwords are
  // typed, sent and cancelled.
  auto layer = std::make_shared<LogLines>();
  engine::log::add_layer(layer);
  game.click(game.one<PwOldField>());
  game.type("hunter2pw");
  game.click(game.one<PwNewField>());
  game.type("newhunter3");
  game.click(game.button("Submit"));
  EXPECT_EQ(game.sent_count<cm::ChangePassword>(game.sent()), 1u);
  game.click(game.button("Cancel"));
  // Stops the recording. The local shared pointer keeps the lines readable after the layer has
  // been removed.
  engine::log::clear_layers();
  for (const std::string& line : layer->lines) {
    EXPECT_EQ(line.find("hunter2pw"), std::string::npos) << line;
    EXPECT_EQ(line.find("newhunter3"), std::string::npos) << line;
  }
  EXPECT_FALSE(game.get<HudFlags>().pw_change);
  // Closing the dialog must also give up the text focus and the keyboard, or later key presses
  // would still count as typing.
  EXPECT_FALSE(game.get<TextFocus>().field.has_value());
  EXPECT_FALSE(game.get<KeyboardCaptured>().value);
  game.frame();
  EXPECT_EQ(game.count<PwChangeRoot>(), 0u);
}

}  // namespace
}  // namespace client

namespace client {
namespace {

// Records every pick the world made, for the frames after it is added.
struct PickLog {
  // Counts the frames in which a pick was made, whether it hit something or missed. Zero therefore
  // means that the world did not try to pick at all.
  int picks = 0;
  int vendor_in_same_frame = 0;  // frames whose pick of an NPC the HUD had already acted on
};

// Runs after the HUD's input set, so the flags it reads already hold what the HUD did with this
// frame's pick. If the HUD acted a frame later, vendor would still be empty here and the second
// counter would stay at zero.
void record_picks(engine::Resource<const PickResult> pick, engine::Resource<const HudFlags> flags,
                  engine::Resource<PickLog> log) {
  if (!pick.read().picked && !pick.read().missed) return;
  ++log->picks;
  if (pick.read().picked && std::holds_alternative<EntityId::Npc>(pick.read().picked->value) &&
      flags.read().vendor)
    ++log->vendor_in_same_frame;
}

// An NPC and the own character stand on the ground where the pointer over `screen` points.
struct NpcUnderPointer : HudGame {
  NpcUnderPointer() {
    app.insert_resource(PickLog{});
    app.add_systems(engine::Update, engine::system<&record_picks>().after<HudInputSet>());
    enter_game();
    frame(3);
  }
  // A failed ASSERT in here leaves this helper only; the calling test goes on.
  void place_under(glm::vec2 screen) {
    engine::World& world = app.world();
    const auto camera =
        world.query<const engine::Camera3d, const engine::WorldTransform, engine::With<GameCamera>>()
            .single();
    ASSERT_TRUE(camera.has_value());
    const auto& [camera3d, transform] = *camera;
    const engine::Window& window = get<engine::Window>();
    const glm::vec2 viewport{window.resolution.width(), window.resolution.height()};
    // The pointer position is divided by the window's scale to bring it into the units of the
    // viewport size. At a scale of 2, the point (960, 400) becomes (480, 200).
    const auto ray =
        engine::viewport_to_world(camera3d, transform, viewport, screen / window.resolution.scale());
    ASSERT_TRUE(ray.has_value());
    // The ray must point down, or it would never come to the ground in front of the camera. This
    // also keeps the division below away from zero.
    ASSERT_LT(ray->direction.y, 0.0f);
    // Solves origin.y + t * direction.y = PICK_ENTITY_HEIGHT. If that height were 1, a ray
    // starting at 11 with a direction.y of -0.5 would give t = (1 - 11) / -0.5 = 20.
    const float t = (PICK_ENTITY_HEIGHT - ray->origin.y) / ray->direction.y;
    const glm::vec3 at = ray->origin + ray->direction * t;
    const engine::Entity npc = world.spawn();
    world.insert(npc, EntityId{EntityId::Npc{"npc_7"}});
    // The feet go to y = 0 although the ray was met at PICK_ENTITY_HEIGHT, so the pointer aims at
    // that height on the figure and not at the floor under it.
    world.insert(npc, RenderTarget{{at.x, 0.0f, at.z}});
    const engine::Entity me = world.spawn();
    // The key comes from the session, which makes this the player's own character. It stands 2
    // units to the side, so the two figures do not share a spot.
    world.insert(me, EntityId{EntityId::Player{get<Session>().char_key()}});
    world.insert(me, RenderTarget{{at.x + 2.0f, 0.0f, at.z}});
  }
  void click_at(glm::vec2 screen) {
    // The press and the release are scripted for separate frames, and the two frames run below
    // play both.
    script()
        .cursor_to(screen)
        .press(engine::MouseButton::Left)
        .next_frame()
        .release(engine::MouseButton::Left);
    frame(2);
  }
};

TEST(HudPick, AClickOnAVendorOpensItInThePicksFrameButNotThroughAnOverlay) {
  // Reading the messages empties the list, so this can be asked once per click.
  const auto opened = [](NpcUnderPointer& game) { return game.sent_count<cm::OpenVendor>(game.sent()); };
  {
    SCOPED_TRACE("open world");
    // Each block starts its own game, so no flag, count or vendor carries over from the block
    // before.
    NpcUnderPointer game;
    const glm::vec2 spot{960.0f, 400.0f};
    game.place_under(spot);
    game.sent();
    game.click_at(spot);
    EXPECT_EQ(game.get<PickLog>().picks, 1);
    // The HUD opened the vendor in the very frame of the pick, not in a later one.
    EXPECT_EQ(game.get<PickLog>().vendor_in_same_frame, 1);
    EXPECT_EQ(game.get<HudFlags>().vendor, std::optional<std::string>("npc_7"));
    EXPECT_EQ(opened(game), 1u);
  }
  {
    SCOPED_TRACE("the pause menu's Resume over the vendor");
    NpcUnderPointer game;
    game.tap(KeyCode::Escape);
    game.frame();
    // The centre is measured once the menu has had a frame, and the vendor is then placed behind
    // exactly that point, so the click could hit either of them.
    const glm::vec2 resume = game.centre_of(pause_button(game, "Resume"));
    game.place_under(resume);
    game.sent();
    game.click_at(resume);
    EXPECT_FALSE(game.get<HudFlags>().pause) << "the click was the menu's";
    // No miss is counted either: the menu kept the click from the world instead of letting it pick
    // nothing.
    EXPECT_EQ(game.get<PickLog>().picks, 0);
    EXPECT_FALSE(game.get<HudFlags>().vendor.has_value());
    EXPECT_EQ(opened(game), 0u);
  }
  {
    SCOPED_TRACE("the password dialog's veil over the vendor");
    NpcUnderPointer game;
    game.get<HudFlags>().pw_change = true;
    game.frame(2);
    const glm::vec2 spot{960.0f, 150.0f};  // the veil, away from the dialog's fields and buttons
    game.place_under(spot);
    game.sent();
    game.click_at(spot);
    // The veil holds back the click even where it has no field or button.
    EXPECT_EQ(game.get<PickLog>().picks, 0);
    EXPECT_FALSE(game.get<HudFlags>().vendor.has_value());
    EXPECT_EQ(opened(game), 0u);
  }
}

}  // namespace
}  // namespace client
