/*
 * Assembles the client on the headless backend and checks what it starts with, in which order its
 * systems run and what a frame changes. The tests of start values read the world straight after
 * build_app, before a frame has run. The order tests compare positions in a schedule's run order.
 * The tests of behaviour step frames by hand with update, because a requested state takes effect
 * only when a frame applies the transition.
 */
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "client/app/state.hpp"
#include "client/dev/dev.hpp"
#include "client/fx/effects.hpp"
#include "client/net/net.hpp"
#include "client/ui/hud/admin_state.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/window_kind.hpp"
#include "client/ui/screens/info.hpp"
#include "client/ui/screens/info_stage.hpp"
#include "client/ui/screens/join.hpp"
#include "client/ui/screens/model_browser.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/world/camera.hpp"
#include "client/world/camera_zoom.hpp"
#include "client/world/input_state.hpp"
#include "client/world/paths.hpp"
#include "client/world/props.hpp"
#include "engine/window/window.hpp"

namespace client {
namespace {

// Saved name and fullscreen are set in the config beforehand, so the checks on Options and on the
// window mode show that the loaded options reach the world and the window.
TEST(ClientApp, AssemblesEveryResourceWithItsDefaultAndTheLoadedOptions) {
  AppConfig config = headless_config();
  config.options.saved_name = "ann";
  config.options.fullscreen = true;
  HeadlessClient client(config);
  const engine::World& world = client.app.world();
  EXPECT_TRUE(world.has_resource<NetClient>());
  EXPECT_TRUE(world.has_resource<SettingsReturn>());
  EXPECT_TRUE(world.has_resource<CurrentTarget>());
  EXPECT_TRUE(world.has_resource<GatherProgress>());
  EXPECT_TRUE(world.has_resource<DepletedNodes>());
  EXPECT_TRUE(world.has_resource<engine::Messages<FxEvent>>());
  EXPECT_TRUE(world.has_resource<ChatLog>());
  EXPECT_TRUE(world.has_resource<ChatExtras>());
  EXPECT_TRUE(world.has_resource<WorldLabels>());
  EXPECT_TRUE(world.has_resource<SelectedHouse>());
  EXPECT_TRUE(world.has_resource<VendorShop>());
  EXPECT_TRUE(world.has_resource<CorpseLootState>());
  EXPECT_TRUE(world.has_resource<AdminAccounts>());
  EXPECT_TRUE(world.has_resource<YBotState>());
  EXPECT_FALSE(world.resource<TextFocus>()->field.has_value());
  EXPECT_FALSE(world.resource<HouseChestState>()->items.has_value());
  EXPECT_EQ(world.resource<Session>()->create_look.skin, (shared::Colour{1.0f, 1.0f, 1.0f}));
  EXPECT_FALSE(world.resource<HudFlags>()->admin);
  EXPECT_EQ(world.resource<AdminState>()->built_tab, 255);
  EXPECT_EQ(world.resource<Options>()->saved_name, "ann");
  EXPECT_EQ(world.resource<engine::CurrentState<AppState>>()->value, AppState::Intro);

  // A const look at the window; the ASSERT stops the test here if there is none, since the checks
  // below dereference it.
  const auto* window = world.resource<engine::Window>();
  ASSERT_NE(window, nullptr);
  // The text in parentheses is the build_tag that headless_config sets.
  EXPECT_EQ(window->title, "TovraneGame (C146S62)");
  EXPECT_EQ(window->resolution.physical_width, 1920u);
  EXPECT_EQ(window->resolution.physical_height, 1080u);
  EXPECT_EQ(window->mode, engine::WindowMode::BorderlessFullscreen);
}

// Needs no app: primary_window builds the window description from the options and a build tag
// alone.
TEST(ClientApp, WindowModeAndPresentModeFollowTheOptions) {
  struct Case {
    bool fullscreen, vsync;
    engine::WindowMode mode;
    engine::PresentMode present;
  };
  const Case cases[] = {
      {false, false, engine::WindowMode::Windowed, engine::PresentMode::AutoNoVsync},
      {true, true, engine::WindowMode::BorderlessFullscreen, engine::PresentMode::AutoVsync},
  };
  for (const Case& c : cases) {
    Options options;
    options.fullscreen = c.fullscreen;
    options.vsync = c.vsync;
    const engine::Window window = primary_window(options, "C1S2");
    EXPECT_EQ(window.title, "TovraneGame (C1S2)");
    EXPECT_EQ(window.mode, c.mode);
    EXPECT_EQ(window.present_mode, c.present);
    EXPECT_EQ(window.resolution.scale_factor, 1.0f);
    EXPECT_FALSE(window.resolution.scale_factor_override.has_value());
  }
}

// Uses a bare engine::App, because HeadlessClient runs build_app in its constructor and leaves no
// room to insert anything before it. The session's notice survives assembly, while the frame limit
// of 7 gives way to the 1000 of headless_config.
TEST(ClientApp, ResourcesInsertedEarlierKeepTheirValueButOptionsAreReplaced) {
  engine::App app;
  Session session;
  session.notice = "kept";
  app.insert_resource(session);
  Options stale;
  stale.frame_limit = 7;
  app.insert_resource(stale);
  build_app(app, headless_config());
  EXPECT_EQ(app.world().resource<Session>()->notice, "kept");
  EXPECT_EQ(app.world().resource<Options>()->frame_limit, 1000u);
}

// The run order lists systems by their qualified names, so renaming one of these functions or
// moving it to another namespace means changing the string here too.
TEST(ClientApp, PollRunsBeforeDispatchAndTheLimiterLast) {
  HeadlessClient client;
  client.app.prepare_schedules();
  const auto* update = client.app.schedule(engine::Update);
  ASSERT_NE(update, nullptr);
  const auto order = update->run_order();
  const auto poll = std::find(order.begin(), order.end(), "client::net_poll_system");
  const auto dispatch = std::find(order.begin(), order.end(), "client::dispatch_net");
  // A name that is not found gives end(), which lies after every found position. Without these two
  // checks a missing dispatch_net would pass as running after the poll.
  ASSERT_NE(poll, order.end());
  ASSERT_NE(dispatch, order.end());
  EXPECT_LT(poll, dispatch);
  // The limiter is looked up in the Last schedule, separate from Update; what is checked is that
  // it is registered there.
  const auto last = client.app.schedule(engine::Last)->run_order();
  EXPECT_NE(std::find(last.begin(), last.end(), "client::frame_limiter"), last.end());
}

TEST(ClientApp, HoverIsKnownBeforeThePickAndPlacementComesLast) {
  HeadlessClient client;
  client.app.prepare_schedules();
  const auto order = client.app.schedule(engine::Update)->run_order();
  // Returns an iterator into order, so positions can be compared with < as long as order lives.
  const auto at = [&](std::string_view name) { return std::find(order.begin(), order.end(), name); };
  const auto hover = at("client::ui_hover_system");
  const auto pick = at("client::pick_system");
  const auto placement = at("client::placement_system");
  ASSERT_NE(hover, order.end());
  ASSERT_NE(pick, order.end());
  ASSERT_NE(placement, order.end());
  EXPECT_LT(hover, pick);
  EXPECT_LT(pick, placement);
  // The HUD's input, once registered, sits between them.
  const auto hud_input = at("client::hud_input_system");
  // An unregistered system gives end() here, and the order checks are then skipped.
  if (hud_input != order.end()) {
    EXPECT_LT(pick, hud_input);
    EXPECT_LT(hud_input, placement);
  }
}

// Follows an error from the network client to the screen the player ends on: the state goes back
// to JoinServer, the notice carries the reason and the admin right is dropped.
TEST(ClientApp, ALostConnectionInGameReturnsToJoinServer) {
  HeadlessClient client;
  client.app.update();
  client.request(AppState::Game);
  // The request made before this frame is applied within it, so one update is enough to be in
  // Game.
  client.app.update();
  ASSERT_EQ(client.state(), AppState::Game);
  // Set to true so that the last check passes only if the disconnect has cleared it.
  client.get<Session>().is_admin = true;
  // Plays the part of a dropped connection; the same text comes back in the notice behind
  // "Disconnected: ".
  client.get<NetClient>().set_error("Connection lost");
  client.app.update();  // the dispatcher requests the state; the next frame's transition applies it
  client.app.update();
  EXPECT_EQ(client.state(), AppState::JoinServer);
  EXPECT_EQ(client.get<Session>().notice, "Disconnected: Connection lost");
  EXPECT_FALSE(client.get<Session>().is_admin);
}

// The resources marked changed since the probe last ran, one list per frame.
struct ChangeProbe {
  // One inner list per probe run, empty when nothing changed; names stand in the order of the
  // probe's template arguments.
  std::vector<std::vector<std::string>> frames;
};

// A system with one read-only parameter for each watched type; being const, they can be looked at
// without being marked changed by the probe itself.
template <class... T>
void probe_changes(engine::Resource<ChangeProbe> probe, engine::Resource<const T>... watched) {
  // The list is added before any check, so a frame without changes still counts as an empty list.
  // The fold below then appends the name of each changed type.
  std::vector<std::string>& frame = probe->frames.emplace_back();
  ((watched.is_changed() ? frame.push_back(std::string(engine::type_name<T>())) : void()), ...);
}

// Guards against systems that write to a resource on every frame although nothing happened, which
// would make change checks on it useless. A new resource is covered only once it is added to the
// list below.
TEST(ClientApp, IdleFramesChangeNothingButTheNetworkClient) {
  // Has to be a compile-time constant because engine::system takes the function as a template
  // argument.
  constexpr auto probe =
      &probe_changes<NetClient, Session, WorldState, PlayerData, CurrentTarget, DepletedNodes, GatherProgress,
                     SettingsReturn, Options, TextFocus, engine::StateRequest<AppState>,
                     engine::CurrentState<AppState>, HudFlags, ChatLog, ChatExtras, WorldLabels, AdminState,
                     VendorShop, CorpseLootState, HouseChestState, SelectedHouse, AdminAccounts, InfoState,
                     InfoStage, ModelBrowser, PublicServer, CameraZoom, CharView, MoveInput, PavedTiles,
                     PlacingDeed, PickResult, KeyboardCaptured, PropBake, HeldItem, VendorUi, UiHovered,
                     ChatPinned, FpsMode, Dragging, WindowPositions>;
  // Each state gets a new client, so nothing left over from one screen can show up as a change in
  // another.
  for (const AppState state : {AppState::Intro, AppState::Login, AppState::Characters, AppState::Game}) {
    SCOPED_TRACE(state_name(state));
    HeadlessClient client;
    client.app.insert_resource(ChangeProbe{});
    client.app.add_systems(engine::Last, engine::system<probe>());
    client.app.update();
    client.request(state);
    for (int i = 0; i < 3; ++i)
      client.app.update();  // entering the screen writes what it sets up
    ASSERT_EQ(client.state(), state);
    // Drops the lists of the set-up frames. The probe has run in those frames, so their changes
    // are not reported again in the ten that follow.
    client.get<ChangeProbe>().frames.clear();
    for (int i = 0; i < 10; ++i)
      client.app.update();
    // Ten lists of one name each. Comparing the whole nest fails on an extra change, on a missing
    // NetClient and on a wrong number of probe runs.
    const std::vector<std::vector<std::string>> expected(10, {"client::NetClient"});
    EXPECT_EQ(client.get<ChangeProbe>().frames, expected);
  }
}

}  // namespace
}  // namespace client
