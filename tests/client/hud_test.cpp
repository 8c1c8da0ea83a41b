/*
 * Checks that the HUD's tree is built on entering the game and taken down on leaving it, and that
 * icons, gather bar, hover flag and the lookup of the own actor follow their inputs. HudClient
 * steps a whole client with a manual clock and finds nodes by their marker components. A probe
 * system at the end of the frame counts the look components changed in it, which lets tests show
 * that an idle frame writes nothing. Smaller rules are tested by calling a function directly or by
 * running one system in a bare app.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app_fixture.hpp"
#include "client/app/state.hpp"
#include "client/theme/icon_path.hpp"
#include "client/ui/hud/admin_state.hpp"
#include "client/ui/hud/gather_bar.hpp"
#include "client/ui/hud/hover.hpp"
#include "client/ui/hud/hud_schedule.hpp"
#include "client/ui/hud/hud_state.hpp"
#include "client/ui/hud/hud_tree.hpp"
#include "client/ui/hud/setup.hpp"
#include "client/ui/hud/slots/local_pos.hpp"
#include "client/ui/hud/window_kind.hpp"
#include "client/ui/widgets/text_focus.hpp"
#include "client/ui/widgets/widgets.hpp"
#include "client/world/camera.hpp"
#include "client/world/input_state.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/image/image.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/interaction.hpp"
#include "engine/ui/layout_box.hpp"
#include "engine/ui/look.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_scale.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

using namespace std::chrono_literals;

// Per frame, how many nodes had their look written: node, text, image, background and border together.
struct UiWriteProbe {
  // Counts changed components by kind, with backgrounds and borders added together as colours. A
  // node whose text and background both changed counts twice in the total.
  struct Frame {
    std::size_t nodes = 0;
    std::size_t texts = 0;
    std::size_t images = 0;
    std::size_t colours = 0;
    std::size_t total() const { return nodes + texts + images + colours; }
  };
  // Gets one entry per update, oldest first, so the last entry belongs to the latest frame.
  std::vector<Frame> frames;
};

// Must run in the last schedule of the frame to see what the earlier ones wrote. A newly added
// component counts as changed too, so a fresh node shows up once even if no system touches it.
void count_ui_writes(engine::Resource<UiWriteProbe> probe,
                     engine::Query<engine::Entity, engine::Changed<engine::UiNode>> nodes,
                     engine::Query<engine::Entity, engine::Changed<engine::UiText>> texts,
                     engine::Query<engine::Entity, engine::Changed<engine::UiImage>> images,
                     engine::Query<engine::Entity, engine::Changed<engine::BackgroundColor>> backgrounds,
                     engine::Query<engine::Entity, engine::Changed<engine::BorderColor>> borders) {
  probe->frames.push_back(
      {nodes.count(), texts.count(), images.count(), backgrounds.count() + borders.count()});
}

struct HudClient : HeadlessClient {
  HudClient() : HeadlessClient(generated_assets_config()) {
    // Time moves by 1 ms per update until a test sets another step, so results do not depend on
    // the speed of the machine.
    clock = &app.use_manual_clock(1ms);
    app.insert_resource(UiWriteProbe{});
    app.add_systems(engine::Last, engine::system<&count_ui_writes>());
    // Runs one frame at once, which also puts the first entry into the probe before last_frame()
    // can read it.
    app.update();
  }

  // One update has to be enough for the change of state. A failed ASSERT leaves go() only, not the
  // test that called it.
  void go(AppState next) {
    request(next);
    app.update();
    ASSERT_EQ(state(), next);
  }
  template <class Marker>
  std::size_t count() {
    return app.world().query<engine::Entity, engine::With<Marker>>().count();
  }
  template <class Marker>
  engine::Entity one() {
    // The marker must belong to a single entity. Otherwise the failure names the marker type and a
    // default entity is returned.
    const auto found = app.world().query<engine::Entity, engine::With<Marker>>().single();
    EXPECT_TRUE(found.has_value()) << engine::type_name<Marker>();
    return found ? std::get<0>(*found) : engine::Entity{};
  }
  template <class C, class Marker>
  const C& get_of() {
    // The marked entity must carry C, as the pointer is dereferenced directly. Tests ask again
    // after an update instead of keeping the reference.
    return *app.world().get<C>(one<Marker>());
  }
  template <class Marker>
  const engine::UiNode& node() {
    return get_of<engine::UiNode, Marker>();
  }
  template <class Marker>
  bool shown() {
    // Looks at the node's own display value only. A node inside a hidden parent can still count as
    // shown.
    return node<Marker>().display == engine::Display::Flex;
  }
  // The children of the circle-button row, in order.
  std::vector<engine::Entity> children_of(engine::Entity parent) {
    const auto* children = app.world().get<engine::Children>(parent);
    return children ? children->entities : std::vector<engine::Entity>{};
  }
  const UiWriteProbe::Frame& last_frame() { return get<UiWriteProbe>().frames.back(); }

  // Borrowed from the app, so it must not be used after the client is gone.
  engine::ManualClock* clock = nullptr;
};

// Inserts the components from left to right into a new entity and returns it.
template <class... C>
engine::Entity spawn_with(engine::World& world, C&&... components) {
  const engine::Entity entity = world.spawn();
  (world.insert(entity, std::forward<C>(components)), ...);
  return entity;
}

// Searches row by row from (0, 0) and returns the first match. An empty wanted looks for a tile
// without a prop, because an empty optional equals an empty result of prop_at. An empty return
// value means that the map has no such tile.
std::optional<shared::TileCoord> first_tile(std::optional<shared::PropKind> wanted) {
  for (int32_t y = 0; y < shared::MAP_HEIGHT; ++y) {
    for (int32_t x = 0; x < shared::MAP_WIDTH; ++x) {
      if (shared::prop_at(x, y) == wanted) return shared::TileCoord{x, y};
    }
  }
  return std::nullopt;
}

TEST(HudPlugin, BuildsEveryResourceWithItsDefaultAndKeepsOneInsertedEarlier) {
  {
    HeadlessClient client;
    const engine::World& world = client.app.world();
    EXPECT_FALSE(world.resource<HeldItem>()->stack.has_value());
    EXPECT_EQ(world.resource<HeldItem>()->origin, HeldOrigin::Nothing);
    EXPECT_EQ(static_cast<int>(world.resource<HeldItem>()->origin), 255);
    EXPECT_EQ(world.resource<VendorUi>()->tab, 0);
    // Starts different from tab, so the two do not match before a tab has been built.
    EXPECT_EQ(world.resource<VendorUi>()->built_tab, 2);
    EXPECT_EQ(world.resource<VendorUi>()->stock_rev, 0u);
    EXPECT_FALSE(world.resource<VendorUi>()->vendor.has_value());
    EXPECT_FALSE(world.resource<UiHovered>()->value);
    EXPECT_TRUE(world.resource<ChatLog>()->entries.empty());
    EXPECT_TRUE(world.resource<ChatExtras>()->entries.empty());
    EXPECT_TRUE(world.resource<ChatPinned>()->value);
    EXPECT_EQ(world.resource<FpsMode>()->value, 0);
    EXPECT_FALSE(world.resource<Dragging>()->grab.has_value());
    EXPECT_TRUE(world.resource<WindowPositions>()->positions.empty());
    EXPECT_EQ(world.resource<VendorShop>()->revision, 0u);
    EXPECT_FALSE(world.resource<CorpseLootState>()->corpse_id.has_value());
    EXPECT_FALSE(world.resource<HouseChestState>()->items.has_value());
    EXPECT_TRUE(world.resource<WorldLabels>()->labels.empty());
    EXPECT_EQ(*world.resource<HudFlags>(), HudFlags{});
    EXPECT_FALSE(world.resource<SelectedHouse>()->tile.has_value());
    EXPECT_EQ(*world.resource<AdminState>(), AdminState{});
  }
  engine::App app;
  // Inserted before the app is built, with the opposite of the default true checked above. Finding
  // false afterwards shows that the earlier value was kept.
  app.insert_resource(ChatPinned{false});
  build_app(app, headless_config());
  EXPECT_FALSE(app.world().resource<ChatPinned>()->value);
}

TEST(HudPlugin, ItsRegistrationsRunOnlyInTheGame) {
  HeadlessClient client;
  const std::vector<std::string> sets = {
      std::string(engine::type_name<HudSystemsA>()), std::string(engine::type_name<HudSystemsB>()),
      std::string(engine::type_name<HudSystemsC>()), std::string(engine::type_name<HudSystemsD>())};
  // Lists the HUD systems that would run in the given state. It writes the state directly, so no
  // entering or leaving takes place, and it evaluates the run conditions by hand without running
  // the systems.
  const auto runs_in = [&](AppState state) {
    client.get<engine::CurrentState<AppState>>().value = state;
    std::vector<std::string> running;
    client.app.schedule(engine::Update)->for_each_system([&](const engine::SystemConfig& config) {
      // A system counts as part of the HUD if it belongs to at least one of the four sets.
      const bool hud = std::any_of(config.sets().begin(), config.sets().end(), [&](const std::string& set) {
        return std::find(sets.begin(), sets.end(), set) != sets.end();
      });
      if (!hud) return;
      // all_of is true for an empty list, so a HUD system registered without any condition would
      // be listed for the characters screen and fail the test.
      const bool runs =
          std::all_of(config.conditions().begin(), config.conditions().end(),
                      [&](const engine::Condition& holds) { return holds(client.app.world()); });
      if (runs) running.push_back(config.name());
    });
    return running;
  };
  EXPECT_EQ(runs_in(AppState::Characters), std::vector<std::string>{});
  const std::vector<std::string> in_game = runs_in(AppState::Game);
  // A sample of systems that must be present; others in the list are allowed.
  for (const char* name :
       {"client::apply_icon_paths", "client::ui_hover_system", "client::gather_bar_system"}) {
    EXPECT_NE(std::find(in_game.begin(), in_game.end(), name), in_game.end()) << name;
  }
}

TEST(HudSetup, EnteringTheGameBuildsOneTreeWithItsOptionalPartsHidden) {
  HudClient client;
  client.go(AppState::Game);
  EXPECT_EQ(client.count<HudRoot>(), 1u);
  EXPECT_EQ(client.count<WorldLabelLayer>(), 1u);
  EXPECT_EQ(client.get<engine::UiScale>().scale, 1.3f);

  EXPECT_FALSE(client.shown<TargetPlate>());
  EXPECT_FALSE(client.shown<ChatBar>());
  EXPECT_FALSE(client.shown<HeldItemVisual>());
  EXPECT_FALSE(client.shown<ChatScrollTrack>());
  EXPECT_FALSE(client.shown<GatherBar>());
  EXPECT_FALSE(client.shown<TooltipRoot>());
  EXPECT_FALSE(client.shown<BuffIconBread>());
  EXPECT_FALSE(client.shown<BuffIconCampfire>());

  // The plate is reached as the parent of its text.
  const engine::Entity plate_entity =
      client.app.world().get<engine::Parent>(client.one<PlayerPlateText>())->entity;
  const engine::UiNode& plate = *client.app.world().get<engine::UiNode>(plate_entity);
  EXPECT_EQ(plate.display, engine::Display::Flex);
  // The plate's size is divided by the UI scale of 1.3 to come out at 1.1 times its base: 220 *
  // 1.1 / 1.3 = 186.154, which the scale turns back into 242. The height works the same way with
  // 70: 77 / 1.3 = 59.2308.
  EXPECT_NEAR(plate.width.value, 186.154f, 0.001f);
  EXPECT_NEAR(plate.height.value, 59.2308f, 0.0001f);
  EXPECT_EQ(plate.width, engine::Val::px(220.0f * (1.1f / 1.3f)));
  EXPECT_TRUE(client.shown<ChatBox>());
  EXPECT_EQ(client.node<ChatBox>().width, engine::Val::px(428.0f));
  EXPECT_EQ(client.node<ChatBox>().height, engine::Val::px(220.0f));
  EXPECT_EQ(client.count<CircleButton>(), 2u);
  EXPECT_TRUE(client.shown<TuningOpenButton>());
  EXPECT_FALSE(client.shown<AdminOpenButton>()) << "hidden from a player without the right from frame one";
  EXPECT_EQ((client.get_of<TextField, ChatBar>().placeholder), "Say something...");
  EXPECT_EQ((client.get_of<TextField, ChatBar>().max_len), 120u);
}

TEST(HudSetup, LayoutPlacesTheButtonsInOrderAndTheTargetPlateBesideThePlayerPlate) {
  HudClient client;
  // Set before entering the game, so the admin button is shown and takes its place in the layout.
  client.get<Session>().is_admin = true;
  client.go(AppState::Game);
  // Shown as the target plate's system shows it when something is targeted.
  client.app.world().get_mut<engine::UiNode>(client.one<TargetPlate>())->display = engine::Display::Flex;
  // The layout needs another frame to place the plate that was just shown.
  client.app.update();
  const auto left_of = [&](engine::Entity entity) {
    const engine::LayoutBox& box = *client.app.world().get<engine::LayoutBox>(entity);
    // Divides by the box's own scale to get back to unscaled UI units, the ones the expected
    // 206.154 is given in.
    return box.position.x / box.scale;
  };
  std::optional<engine::Entity> backpack, chest;
  // There are two circle buttons: the inventory one is taken as the backpack, the other as the
  // chest.
  for (auto [entity, button] : client.app.world().query<engine::Entity, const CircleButton>()) {
    (button.which == CIRCLE_INVENTORY ? backpack : chest) = entity;
  }
  ASSERT_TRUE(backpack && chest);
  EXPECT_LT(left_of(*backpack), left_of(*chest));
  EXPECT_LT(left_of(client.one<TuningOpenButton>()), left_of(client.one<AdminOpenButton>()));
  // The player plate's width of 186.154 plus 20 units for the space before and between the plates.
  EXPECT_NEAR(left_of(client.one<TargetPlate>()), 206.154f, 0.001f);
}

TEST(HudSetup, LeavingAndComingBackStartsCleanButKeepsThePlayersChoices) {
  HudClient client;
  // The second round enters a game that has already been left once, so leftovers of the first stay
  // or a second tree would show up here.
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    client.go(AppState::Game);
    EXPECT_EQ(client.count<HudRoot>(), 1u);
    EXPECT_EQ(client.count<WorldLabelLayer>(), 1u);
    EXPECT_EQ(client.get<engine::UiScale>().scale, 1.3f);

    // What one stay leaves behind.
    client.get<HudFlags>() =
        HudFlags{.vendor = "npc_1", .corpse = 7u, .house_chest = shared::TileCoord{1, 2}, .inventory = true};
    client.get<HeldItem>() =
        HeldItem{shared::ItemStack{"Log", 3, 20, "resource"}, HeldOrigin::Inventory, {}, 4};
    client.get<ChatLog>().entries.push_back({"bob", "hi", 1});
    client.get<ChatExtras>().entries.push_back({"[SERVER]", "note", 2});
    client.get<CurrentTarget>() = CurrentTarget{"17", shared::TargetType::Mob};
    client.get<KeyboardCaptured>().value = true;
    // This entity belongs to the tree and goes away with it, so the focus must be cleared on
    // leaving or it would point at nothing.
    client.get<TextFocus>().field = client.one<ChatBar>();
    client.get<CharView>() = CharView{0.75f, 0.4f, 9.0f, true};
    client.get<AdminState>() = AdminState{2, 2};
    // What the player chose, which stays.
    client.get<VendorUi>().tab = VENDOR_TAB_SELL;
    client.get<ChatPinned>().value = false;
    client.get<FpsMode>().value = 2;
    client.get<WindowPositions>().positions[WindowKind::Vendor] = {40.0f, 60.0f};

    client.go(AppState::Characters);
    EXPECT_EQ(client.count<HudRoot>(), 0u);
    EXPECT_EQ(client.count<WorldLabelLayer>(), 0u);
    // The larger scale holds in the game only; other screens get 1.0 back.
    EXPECT_EQ(client.get<engine::UiScale>().scale, 1.0f);
    EXPECT_EQ(client.get<HudFlags>(), HudFlags{});
    EXPECT_FALSE(client.get<HeldItem>().stack.has_value());
    EXPECT_EQ(client.get<HeldItem>().origin, HeldOrigin::Nothing);
    EXPECT_TRUE(client.get<ChatLog>().entries.empty());
    EXPECT_TRUE(client.get<ChatExtras>().entries.empty());
    EXPECT_EQ(client.get<CurrentTarget>().target_type, shared::TargetType::None);
    EXPECT_EQ(client.get<CurrentTarget>().target_id, "");
    EXPECT_FALSE(client.get<KeyboardCaptured>().value);
    EXPECT_FALSE(client.get<TextFocus>().field.has_value());
    // Only the active flag is dropped. The angles and the distance stay as the player left them.
    EXPECT_FALSE(client.get<CharView>().active);
    EXPECT_EQ(client.get<CharView>().yaw, 0.75f);
    EXPECT_EQ(client.get<CharView>().pitch, 0.4f);
    EXPECT_EQ(client.get<CharView>().dist, 9.0f);
    EXPECT_EQ(client.get<AdminState>(), AdminState{});
    EXPECT_EQ(client.get<VendorUi>().tab, VENDOR_TAB_SELL);
    EXPECT_FALSE(client.get<ChatPinned>().value);
    EXPECT_EQ(client.get<FpsMode>().value, 2);
    EXPECT_EQ(client.get<WindowPositions>().positions.at(WindowKind::Vendor), glm::vec2(40.0f, 60.0f));
  }
}

TEST(HudIcons, TheItemIconPathKeepsTheNameAsItIs) {
  // Neither the space nor the upper and lower case is changed; just the folder and the ending are
  // added.
  EXPECT_EQ(item_icon_path("Iron Sword"), "textures/items/Iron Sword.png");
  EXPECT_EQ(item_icon_path("bread"), "textures/items/bread.png");
}

TEST(HudIcons, EachNodeAsksForItsPictureOnceAndAMissingOneStaysFailed) {
  HudClient client;
  client.go(AppState::Game);
  // Lets the HUD's own icons be asked for first, so that they are not counted among the image
  // writes below.
  for (int frame = 0; frame < 3; ++frame)
    client.app.update();
  engine::World& world = client.app.world();
  const engine::Entity present =
      spawn_with(world, engine::UiNode{}, engine::UiImage{}, IconPath{item_icon_path("Bread")});
  const engine::Entity missing =
      spawn_with(world, engine::UiNode{}, engine::UiImage{}, IconPath{item_icon_path("No Such Thing")});

  std::vector<engine::Handle<engine::Image>> first;
  std::vector<std::size_t> image_writes;
  for (int frame = 0; frame < 10; ++frame) {
    client.app.update();
    image_writes.push_back(client.last_frame().images);
    // Keeps the handles of the first frame. If a later frame asked again, the comparison after the
    // loop could show a different handle.
    if (frame == 0)
      first = {world.get<engine::UiImage>(present)->image, world.get<engine::UiImage>(missing)->image};
  }
  const auto& server = *world.resource<engine::AssetServer>();
  // Loading runs on workers, so the test waits for them and then runs one more frame to let the
  // results arrive before it asks for the load states.
  server.wait_for_workers();
  client.app.update();
  EXPECT_NE(first[0], engine::default_image);
  EXPECT_NE(first[1], engine::default_image);
  EXPECT_EQ(world.get<engine::UiImage>(present)->image, first[0]);
  EXPECT_EQ(world.get<engine::UiImage>(missing)->image, first[1]);
  EXPECT_EQ(server.load_state(first[0]), engine::LoadState::Loaded);
  // The missing picture keeps its handle, and the failure is not answered with another attempt.
  EXPECT_EQ(server.load_state(first[1]), engine::LoadState::Failed);
  // New in the first frame, and never written again: one load per node.
  EXPECT_EQ(image_writes, (std::vector<std::size_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(HudGatherBar, ShowsTheWorkAndItsShareDone) {
  // The tiles are looked up in the map because the word in the label depends on what stands there:
  // a tree gives Chopping, a boulder Mining and a bare tile Gathering.
  const auto tree = first_tile(shared::PropKind::Tree);
  const auto boulder = first_tile(shared::PropKind::Boulder);
  const auto bare = first_tile(std::nullopt);
  ASSERT_TRUE(tree && boulder && bare);
  struct Case {
    shared::TileCoord tile;
    std::chrono::nanoseconds elapsed;
    float duration;
    std::string label;
    float fill;
  };
  // The share is elapsed time over duration, so 2 s of 4 s is 50 percent, and 6 s of 4 s stops at
  // 100. A duration that is zero, negative or not a number counts as done. The fill keeps the
  // exact share while the label rounds halves to the even number: 12.5 reads 12 and 37.5 reads 38.
  const Case cases[] = {
      {*tree, 2s, 4.0f, "Chopping\u2026 50%", 50.0f},   {*boulder, 1s, 8.0f, "Mining\u2026 12%", 12.5f},
      {*bare, 3s, 8.0f, "Gathering\u2026 38%", 37.5f},  {*tree, 6s, 4.0f, "Chopping\u2026 100%", 100.0f},
      {*tree, 0s, 0.0f, "Chopping\u2026 100%", 100.0f}, {*tree, 1s, -2.0f, "Chopping\u2026 100%", 100.0f},
      {*tree, 1s, NAN, "Chopping\u2026 100%", 100.0f},
  };
  HudClient client;
  client.go(AppState::Game);
  // Stops the clock, so the update in the loop adds nothing to the elapsed time and the shares
  // come out exact.
  client.clock->set_step(0ns);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label + " after " + std::to_string(c.elapsed.count()));
    // The gather is started in the past instead of waiting for time to pass. The start may lie
    // before zero, which signed nanoseconds can hold.
    const auto now = client.get<engine::Time>().elapsed;
    client.get<GatherProgress>().running =
        GatherProgress::Running{now - c.elapsed, c.tile.x, c.tile.y, c.duration};
    client.app.update();
    EXPECT_TRUE(client.shown<GatherBar>());
    EXPECT_TRUE(client.shown<GatherBarLabel>());
    EXPECT_EQ((client.get_of<engine::UiText, GatherBarLabel>().text), c.label);
    EXPECT_EQ(client.node<GatherBarFill>().width, engine::Val::percent(c.fill));
  }

  // With no gather the frame is hidden, also after another system showed it; fill and label stay as they
  // were.
  client.get<GatherProgress>().running.reset();
  for (int frame = 0; frame < 2; ++frame) {
    // Shows the bar by force, so the system has to hide it again in both frames and not just when
    // the gather ends.
    client.app.world().get_mut<engine::UiNode>(client.one<GatherBar>())->display = engine::Display::Flex;
    client.app.update();
    EXPECT_FALSE(client.shown<GatherBar>());
    EXPECT_EQ((client.get_of<engine::UiText, GatherBarLabel>().text), "Chopping\u2026 100%");
    EXPECT_EQ(client.node<GatherBarFill>().width, engine::Val::percent(100.0f));
  }
}

TEST(HudGatherBar, FractionAndLabelRules) {
  // Time before the start counts as nothing done.
  EXPECT_EQ(gather_fraction(-1.0f, 4.0f), 0.0f);
  EXPECT_EQ(gather_fraction(1.0f, 4.0f), 0.25f);
  EXPECT_EQ(gather_fraction(0.0f, 0.0f), 1.0f);
  EXPECT_EQ(gather_fraction(2.0f, NAN), 1.0f);
  // Both values lie halfway between two whole numbers and go to the even one: 62.5 down to 62,
  // 63.5 up to 64.
  EXPECT_EQ(gather_label("Mining", 62.5f), "Mining\u2026 62%");
  EXPECT_EQ(gather_label("Mining", 63.5f), "Mining\u2026 64%");
}

TEST(HudHover, OnlyNodesThatBlockClicksCount) {
  struct Case {
    engine::PointerState state;
    bool blocks;
    bool hovered;
  };
  const Case cases[] = {
      {engine::PointerState::Hovered, true, true},   {engine::PointerState::Pressed, true, true},
      {engine::PointerState::Hovered, false, false}, {engine::PointerState::Pressed, false, false},
      {engine::PointerState::None, true, false},
  };
  for (const Case& c : cases) {
    // The trace number is the pointer state times ten, plus one if the node blocks clicks.
    SCOPED_TRACE(static_cast<int>(c.state) * 10 + c.blocks);
    engine::App app;
    // Starts with the opposite of the expected value, so a system that wrote nothing would fail.
    app.insert_resource(UiHovered{!c.hovered});
    app.add_systems(engine::Update, engine::system<&ui_hover_system>());
    engine::World& world = app.world();
    // It must neither set the flag by itself nor hide that the other node is hovered.
    spawn_with(world, BlocksClicks{}, engine::PointerState::None);  // an idle button beside it
    const engine::Entity node = spawn_with(world, c.state);
    if (c.blocks) world.insert(node, BlocksClicks{});
    app.update();
    EXPECT_EQ(world.resource<UiHovered>()->value, c.hovered);
  }
}

TEST(HudLocalPos, FindsTheOwnActorOnlyOnceItExists) {
  engine::World world;
  Session session;
  session.account_name = "Alice";
  session.character_name = "Bob";
  // Another player's actor is there first and must not be taken for the own one.
  spawn_with(world, EntityId{EntityId::Player{"carol:dan"}}, RenderTarget{{1.0f, 0.0f, 1.0f}});
  EXPECT_FALSE(local_pos(session, world.query<const EntityId, const RenderTarget>()).has_value());

  // The key is the account and the character name in lower case with a colon between, so Alice and
  // Bob give alice:bob.
  spawn_with(world, EntityId{EntityId::Player{"alice:bob"}}, RenderTarget{{3.0f, 1.5f, -4.0f}});
  const auto found = local_pos(session, world.query<const EntityId, const RenderTarget>());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->key, "alice:bob");
  // The ground position is x and z; the height of 1.5 is dropped.
  EXPECT_EQ(found->ground, glm::vec2(3.0f, -4.0f));
}

TEST(HudChanges, AnIdleGameFrameWritesNoLookAndAGatherOnlyItsFillAndLabel) {
  HudClient client;
  client.go(AppState::Game);
  // The tree settles: icons are asked for, the layout and the fonts do their first passes.
  for (int frame = 0; frame < 5; ++frame)
    client.app.update();
  for (int frame = 0; frame < 5; ++frame) {
    client.app.update();
    // A system that writes the same value again every frame would mark its component as changed
    // and fail here.
    EXPECT_EQ(client.last_frame().total(), 0u) << "idle frame " << frame;
  }

  const auto tree = first_tile(shared::PropKind::Tree);
  ASSERT_TRUE(tree);
  // With 10 ms per frame, a gather of 4 s grows by 0.25 percent per frame.
  client.clock->set_step(10ms);
  client.get<GatherProgress>().running =
      GatherProgress::Running{client.get<engine::Time>().elapsed, tree->x, tree->y, 4.0f};
  // Kept out of the counts below, because showing the bar writes a second node besides the fill.
  client.app.update();  // shows the frame
  std::size_t label_writes = 0;
  const std::size_t frames = 200;  // two seconds, from 0.5 % on to 50 %
  for (std::size_t frame = 0; frame < frames; ++frame) {
    client.app.update();
    const UiWriteProbe::Frame& writes = client.last_frame();
    // The fill's width grows in every frame, so exactly this one node changes.
    EXPECT_EQ(writes.nodes, 1u) << "the fill, frame " << frame;
    EXPECT_EQ(writes.images + writes.colours, 0u);
    label_writes += writes.texts;
  }
  // The label shows whole percents, so it changes about once in four frames: some 50 writes in 200
  // frames, with one to spare on either side for rounding.
  EXPECT_GE(label_writes, 49u);
  EXPECT_LE(label_writes, 51u);
}

}  // namespace
}  // namespace client
