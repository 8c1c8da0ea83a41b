// Held and worn items on the bones of a figure: the rig walk, the equipment deltas, the source of the
// equipment and the live grips, on small scenes built in memory and on the generated hero body.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>
#include "app_fixture.hpp"
#include "client/world/assets.hpp"
#include "client/world/grips.hpp"
#include "client/world/weapon_attach.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/name.hpp"

#include "engine/log/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/transform/visibility.hpp"

namespace client {
namespace {

using Slots = std::vector<std::pair<std::string, std::string>>;

// The order matters as well as the names: the walk test takes the first N entries to build a rig
// that lacks the rest.
const std::vector<std::string_view> GAME_RIG(RIG_BONES.begin(), RIG_BONES.end());
// Same bones in the same order as the game rig, under their Mixamo node names; entry 7, for
// example, is hand_l there and mixamorig:LeftHand here.
const std::vector<std::string_view> MIXAMO_RIG{
    "mixamorig:Hips",      "mixamorig:Neck",        "mixamorig:Spine1",       "mixamorig:LeftArm",
    "mixamorig:RightArm",  "mixamorig:LeftForeArm", "mixamorig:RightForeArm", "mixamorig:LeftHand",
    "mixamorig:RightHand", "mixamorig:LeftUpLeg",   "mixamorig:RightUpLeg",   "mixamorig:LeftLeg",
    "mixamorig:RightLeg",  "mixamorig:LeftFoot",    "mixamorig:RightFoot"};

// Dressed on a full rig this makes seven models: one sword, one shield, three chest copies and two
// feet copies. The counts in the slot tests rest on that sum.
const Slots WARRIOR{{"MainHand", "Sword_04"},
                    {"OffHand", "Shield_04"},
                    {"Chest", "Cloth_Chest_04"},
                    {"Feet", "Cloth_Feet_04"}};

// Assigning by key means that a slot listed twice keeps its last item.
shared::EquipmentMap equipment(const Slots& slots) {
  shared::EquipmentMap map;
  for (const auto& [slot, item] : slots)
    map[slot] = item;
  return map;
}

// The gear lines of the log, as they were written.
struct GearLog final : engine::log::Layer {
  // Messages without the "gear_" prefix are dropped, so the tests can compare exact line counts
  // without regard to what else the client logs.
  void on_event(const engine::log::Event& event, const engine::log::SpanStack&) override {
    const std::string line(event.message);
    if (!line.starts_with("gear_")) return;
    const std::lock_guard lock(mutex);
    lines.push_back(line);
  }
  // Exchanging the list for an empty one makes each call return just the lines written since the
  // previous call, which is how the tests show that nothing more was logged.
  std::vector<std::string> taken() {
    const std::lock_guard lock(mutex);
    return std::exchange(lines, {});
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

// One item model hung below a figure.
struct Hung {
  engine::Entity entity{};
  std::string kind{};  // "weapon", "offhand" or "worn"
  std::string model{};
  // Stays -1 for held items, which have no mount; check the kind before using it as an index into
  // MOUNTS.
  int mount = -1;
  bool pruned = false;
  bool shield = false;
  std::string bone{};
  // A copy taken when the list was built, so it can serve later as the "before" value of a model
  // that has been moved.
  engine::Transform transform{};
};

// A headless client that is already in the game state when the constructor returns, with its gear
// lines captured. The helpers build figures, change their equipment and list the models that hang
// below them; none of them runs a frame except frames itself, so a test decides when the gear
// systems see a change.
struct GearClient : HeadlessClient {
  std::shared_ptr<GearLog> log = std::make_shared<GearLog>();

  GearClient() : HeadlessClient(generated_assets_config()) {
    engine::log::add_layer(log);
    // A manual clock of 15625 microseconds, 1/64 of a second, keeps the runs independent of real
    // time. The first update runs before the state is requested, and the second lets the request
    // take effect.
    app.use_manual_clock(std::chrono::microseconds(15625));
    app.update();
    request(AppState::Game);
    app.update();
  }
  // The log layers outlive the client unless they are cleared. Several tests build one client per
  // case, and a leftover layer would go on collecting lines from the next one.
  ~GearClient() { engine::log::clear_layers(); }

  engine::World& world() { return app.world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      app.update();
  }

  // A figure whose scene is the named nodes, side by side below one unnamed node.
  engine::Entity rig(const std::vector<std::string_view>& nodes) {
    // GearAttach is what puts the figure under the gear walk. No equipment is set here, so on its
    // own such a rig gets its anchors but no models.
    const engine::Entity figure = world().spawn(engine::Transform{}, GearAttach{});
    const engine::Entity armature = engine::spawn_child(world(), figure, engine::Transform{});
    for (const std::string_view node : nodes)
      engine::spawn_child(world(), armature, engine::Name{std::string(node)}, engine::Transform{});
    return figure;
  }
  // The preview is inserted before any frame runs, so the first walk already finds the equipment
  // in place.
  engine::Entity dressed_rig(const std::vector<std::string_view>& nodes, const Slots& slots) {
    const engine::Entity figure = rig(nodes);
    world().insert(figure, PreviewEquipment{equipment(slots)});
    return figure;
  }
  // Takes the real body scene from the assets instead of loose named nodes, so the bones appear
  // only once that scene has been instanced below the figure.
  engine::Entity hero(const Slots& slots) {
    const HeroModel model = world().resource<WorldAssets>()->hero_for("Warrior", "m");
    return world().spawn(engine::Transform{}, engine::SceneInstance{model.scene}, GearAttach{},
                         PreviewEquipment{equipment(slots)});
  }
  const GearAttach& gear(engine::Entity figure) { return *world().get<GearAttach>(figure); }
  // The whole map is replaced, so a slot left out of the list is taken off. The figure must
  // already hold a PreviewEquipment, as those from dressed_rig and hero do; one from plain rig
  // does not.
  void dress(engine::Entity figure, const Slots& slots) {
    world().get_mut<PreviewEquipment>(figure)->equipment = equipment(slots);
  }
  std::string name_of(engine::Entity e) {
    const auto* name = world().get<engine::Name>(e);
    return name ? name->value : "";
  }

  // Lists weapons first, then offhands, then worn pieces, each group in query order. Callers that
  // need a fixed order sort the result, and callers that compare entities search it.
  std::vector<Hung> hung(engine::Entity figure) {
    std::vector<Hung> out;
    const auto add = [&](engine::Entity e, Hung item) {
      // The ancestor test also accepts the figure itself, which is ruled out separately. What
      // remains lies below the figure and therefore has a Parent, so the lookup two lines down can
      // be dereferenced.
      if (!engine::is_ancestor_or_self(world(), figure, e) || e == figure) return;
      item.entity = e;
      item.bone = name_of(world().get<engine::Parent>(e)->entity);
      item.transform = *world().get<engine::Transform>(e);
      out.push_back(std::move(item));
    };
    for (auto [e, weapon] : world().query<engine::Entity, const WeaponModel>())
      add(e, {.kind = "weapon", .model = weapon.model});
    for (auto [e, offhand] : world().query<engine::Entity, const OffhandModel>())
      add(e, {.kind = "offhand", .model = offhand.model, .shield = offhand.shield});
    for (auto [e, piece] : world().query<engine::Entity, const WornPiece>())
      add(e, {.kind = "worn", .model = piece.model, .mount = piece.mount, .pruned = piece.pruned});
    return out;
  }
  std::vector<Hung> hung(engine::Entity figure, std::string_view kind) {
    std::vector<Hung> all = hung(figure);
    // Filtering happens after the full list is built, so the order within one kind is the same as
    // in the unfiltered list.
    std::erase_if(all, [&](const Hung& h) { return h.kind != kind; });
    return all;
  }
};

// Frames until the figure's walk is done, at most `limit`.
uint32_t walk_until_ready(GearClient& client, engine::Entity figure, int limit = 400) {
  // Readiness is checked before each frame, so a figure that is ready costs none. The default
  // limit of 400 leaves room for the slowest case, 241 tries. When the limit runs out the count so
  // far is returned, and the caller's comparison fails.
  for (int i = 0; i < limit && !client.gear(figure).ready; ++i)
    client.frames(1);
  return client.gear(figure).tries;
}

// A rig with all 15 bones is ready on its first walk. With nine or ten bones it is accepted on try
// 61, and with eight or none on try 241, so nine is the smallest count that gets the shorter wait.
TEST(GearWalk, ReadyOnAllBonesOrAfterEnoughTries) {
  struct Case {
    std::size_t bones;
    uint32_t ready_at;
  };
  for (const Case c : {Case{15, 1}, Case{10, 61}, Case{9, 61}, Case{8, 241}, Case{0, 241}}) {
    GearClient client;
    const engine::Entity figure =
        client.rig(std::vector<std::string_view>(GAME_RIG.begin(), GAME_RIG.begin() + c.bones));
    // Stops one frame short to pin the exact try. For the full rig that is zero frames, which
    // checks that a figure is not ready before its first walk.
    client.frames(static_cast<int>(c.ready_at) - 1);
    EXPECT_FALSE(client.gear(figure).ready) << c.bones << " bones";
    client.frames(1);
    EXPECT_TRUE(client.gear(figure).ready) << c.bones << " bones";
    EXPECT_EQ(client.gear(figure).tries, c.ready_at) << c.bones << " bones";
    // Missing bones are simply absent from the anchors; being ready does not mean that each bone
    // can be looked up.
    EXPECT_EQ(client.gear(figure).anchors.size(), c.bones);
    // One line for the whole wait: the 240 unsuccessful tries of the smallest rigs write nothing.
    const auto lines = client.log->taken();
    ASSERT_EQ(lines.size(), 1u) << c.bones << " bones";
    EXPECT_TRUE(lines[0].starts_with("gear_walk: anchors=[")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(fmt::format("] tries={}", c.ready_at))) << lines[0];
    if (c.bones == 15) {
      EXPECT_EQ(
          lines[0],
          "gear_walk: anchors=[\"hips\", \"neck\", \"spine_pivot\", \"arm_l\", \"arm_r\", \"fore_l\", "
          "\"fore_r\", \"hand_l\", \"hand_r\", \"leg_l_pivot\", \"leg_r_pivot\", \"shin_l\", \"shin_r\", "
          "\"foot_l\", \"foot_r\"] tries=1");
    }
    // Ready is for good: no more walks, no more lines.
    client.frames(2);
    EXPECT_EQ(client.gear(figure).tries, c.ready_at);
    EXPECT_TRUE(client.log->taken().empty());
  }
}

// Two ways of having no children: a figure that never had one, and one whose only child, the
// armature, was despawned. Neither uses up tries, so a scene that arrives late still gets its full
// wait. The zero-bone rig of the test above differs, since its armature counts as a child.
TEST(GearWalk, AFigureWithoutChildrenIsNotCounted) {
  GearClient client;
  const engine::Entity bare = client.world().spawn(engine::Transform{}, GearAttach{});
  const engine::Entity emptied = client.rig({});
  engine::despawn_recursive(client.world(), client.world().get<engine::Children>(emptied)->entities[0]);
  client.frames(5);
  EXPECT_EQ(client.gear(bare).tries, 0u);
  EXPECT_EQ(client.gear(emptied).tries, 0u);
  EXPECT_FALSE(client.gear(bare).ready);
}

TEST(GearWalk, GeneratedBodyIsReadyOnItsFirstWalkAndCarriesTheWarriorsGear) {
  GearClient client;
  const engine::Entity figure = client.hero(WARRIOR);
  // One try, although the body is a loaded scene: frames spent before its nodes exist are not
  // counted.
  ASSERT_EQ(walk_until_ready(client, figure), 1u);
  EXPECT_EQ(client.gear(figure).anchors.size(), 15u);
  // On the generated body the node names are the game's bone names, so key and node name agree. On
  // a Mixamo rig they differ.
  for (const auto& [bone, entity] : client.gear(figure).anchors)
    EXPECT_EQ(client.name_of(entity), bone);
  const auto lines = client.log->taken();
  ASSERT_FALSE(lines.empty());
  // The walk line comes first because models are hung only after the anchors are known. Later
  // lines are left open here.
  EXPECT_TRUE(lines[0].ends_with("tries=1")) << lines[0];

  const auto weapons = client.hung(figure, "weapon");
  ASSERT_EQ(weapons.size(), 1u);
  EXPECT_EQ(weapons[0].bone, "hand_r");
  // Exact equality is fine, since both sides come from the same grip through the same transform().
  EXPECT_EQ(weapons[0].transform, client.get<HeldGrips>().grips.at("Sword_04@hand_r").transform());
  const auto offhands = client.hung(figure, "offhand");
  ASSERT_EQ(offhands.size(), 1u);
  EXPECT_EQ(offhands[0].bone, "hand_l");
  EXPECT_TRUE(offhands[0].shield);
  // Pairs of mount and bone are sorted by mount, as the query may return the copies in another
  // order.
  std::vector<std::pair<int, std::string>> worn;
  for (const Hung& piece : client.hung(figure, "worn"))
    worn.emplace_back(piece.mount, piece.bone);
  std::ranges::sort(worn);
  EXPECT_EQ(worn, (std::vector<std::pair<int, std::string>>{
                      {1, "spine_pivot"}, {2, "arm_l"}, {3, "arm_r"}, {10, "foot_l"}, {11, "foot_r"}}));

  // The item models' own scenes instance below them; the shield's mesh node keeps its visibility.
  ASSERT_TRUE(client.update_until([&] {
    // A model entity exists before its mesh does; it gets Children once its scene has been
    // instanced. Looking for mesh nodes before that would find none.
    return client.world().get<engine::Children>(offhands[0].entity) != nullptr &&
           client.world().get<engine::Children>(weapons[0].entity) != nullptr;
  }));
  for (auto [e, name] : client.world().query<engine::Entity, const engine::Name>()) {
    // The item's mesh node has the same name as the body's own shield node, which is hidden. Only
    // the ancestry tells them apart, so hiding has to leave out what hangs below the gear.
    if (name.value != "shield" || !engine::is_ancestor_or_self(client.world(), offhands[0].entity, e))
      continue;
    const auto* visibility = client.world().get<engine::Visibility>(e);
    EXPECT_TRUE(!visibility || *visibility != engine::Visibility::Hidden);
  }
}

// Anchors are stored under the game's names while the nodes keep their own, and the grip lookup
// uses both. The entry for the hand kind on the real node name, "Sword@mixamorig:RightHand", wins
// over the more exact model entry "Sword_04@hand_r".
TEST(GearWalk, MixamoHandsAreTheGameHandsAndTheirNodeNamesPickTheGrip) {
  GearClient client;
  const engine::Entity figure = client.dressed_rig(MIXAMO_RIG, {{"MainHand", "Sword_04"}});
  ASSERT_EQ(walk_until_ready(client, figure), 1u);
  EXPECT_EQ(client.name_of(client.gear(figure).anchors.at("hand_l")), "mixamorig:LeftHand");
  EXPECT_EQ(client.name_of(client.gear(figure).anchors.at("hand_r")), "mixamorig:RightHand");
  const auto weapons = client.hung(figure, "weapon");
  ASSERT_EQ(weapons.size(), 1u);
  EXPECT_EQ(weapons[0].bone, "mixamorig:RightHand");
  const Grip expected = client.get<HeldGrips>().grips.at("Sword@mixamorig:RightHand");
  EXPECT_EQ(weapons[0].transform, expected.transform());
  client.frames(1);  // the re-grip pass agrees with the spawn
  EXPECT_EQ(client.hung(figure, "weapon")[0].transform, expected.transform());
}

// Hiding goes by exact, case-sensitive names: shield, shield_rim and shield_boss are hidden, while
// "Shield" and "shield_2" are not, so neither a prefix match nor a case-blind one would pass.
TEST(GearWalk, OnlyTheBodysOwnShieldNodesAreHidden) {
  GearClient client;
  std::vector<std::string_view> nodes = GAME_RIG;
  const std::vector<std::pair<std::string_view, bool>> shields{
      {"shield", true}, {"shield_rim", true}, {"shield_boss", true}, {"Shield", false}, {"shield_2", false}};
  // The shield nodes are added beside a complete set of bones, so the rig is still ready on its
  // first try.
  for (const auto& [name, hidden] : shields)
    nodes.push_back(name);
  const engine::Entity figure = client.rig(nodes);
  walk_until_ready(client, figure);
  for (auto [e, name] : client.world().query<engine::Entity, const engine::Name>()) {
    for (const auto& [shield, hidden] : shields) {
      if (name.value != shield) continue;
      const auto* visibility = client.world().get<engine::Visibility>(e);
      // A node without a Visibility component counts as shown.
      EXPECT_EQ(visibility && *visibility == engine::Visibility::Hidden, hidden) << shield;
    }
  }
}

// Each state gets its own client, because GearClient starts in the game state and leftovers of an
// earlier figure would disturb the count. In the other states the figure keeps its GearAttach but
// is neither walked nor dressed.
TEST(GearWalk, FiguresAreDressedInTheGameAndOnTheTwoCharacterScreensOnly) {
  for (const auto& [state, dressed] :
       {std::pair{AppState::Game, true}, std::pair{AppState::Characters, true},
        std::pair{AppState::CreateCharacter, true}, std::pair{AppState::Settings, false},
        std::pair{AppState::Login, false}}) {
    GearClient client;
    client.request(state);
    client.frames(1);
    ASSERT_EQ(client.state(), state);
    const engine::Entity figure = client.dressed_rig(GAME_RIG, {{"MainHand", "Sword_04"}});
    client.frames(2);
    EXPECT_EQ(client.gear(figure).ready, dressed) << static_cast<int>(state);
    // Just the sword is equipped, so a dressed figure has exactly one model.
    EXPECT_EQ(client.hung(figure).size(), dressed ? 1u : 0u) << static_cast<int>(state);
  }
}

// Each case starts from the same Warrior and sets one slot. A slot he already uses is replaced:
// the leather chest swaps three copies and leaves seven models. An unused one is added: the legs
// bring five more, twelve in all. An unknown item still removes the old one, so No_Such_Robe
// leaves four.
TEST(GearSlots, AChangedSlotReplacesItsOwnModelsOnly) {
  struct Case {
    std::string slot;
    std::string item;
    std::vector<int> mounts;  // of the new copies; empty: the slot shows nothing
    bool pruned;
  };
  // The head and back pieces are the ones expected to be pruned. Neck and the two fingers are
  // given items that do have models, which shows that it is the slot, not the item, that displays
  // nothing.
  const std::vector<Case> cases{
      {"Chest", "Leather_Chest_04", {1, 2, 3}, false},
      {"Legs", "Cloth_Legs_04", {5, 6, 7, 8, 9}, false},
      {"Feet", "Plate_Feet_08", {10, 11}, false},
      {"Hands", "Cloth_Hands_04", {12, 13}, false},
      {"Wrists", "Chain_Wrists_04", {14, 15}, false},
      {"Head", "Cloth_Head_04", {0}, true},
      {"Back", "Cloak_04", {4}, true},
      {"Chest", "No_Such_Robe", {}, false},
      {"Neck", "Cloth_Head_04", {}, false},
      {"Finger1", "Cloth_Hands_04", {}, false},
      {"Finger2", "Cloth_Hands_04", {}, false},
  };
  for (const Case& c : cases) {
    GearClient client;
    const engine::Entity figure = client.dressed_rig(GAME_RIG, WARRIOR);
    walk_until_ready(client, figure);
    const std::vector<Hung> before = client.hung(figure);
    ASSERT_EQ(before.size(), 7u);
    Slots slots = WARRIOR;
    // The old entry is removed first, so the list holds each slot once and the new item cannot be
    // mistaken for a second one.
    std::erase_if(slots, [&](const auto& s) { return s.first == c.slot; });
    slots.emplace_back(c.slot, c.item);
    client.dress(figure, slots);
    client.frames(1);

    const std::vector<Hung> after = client.hung(figure);
    std::vector<int> spawned;
    for (const Hung& h : after) {
      // Entities, not model names, tell kept from new: a piece that was despawned and spawned
      // again with the same model would be caught here as a new one.
      const bool kept = std::ranges::any_of(before, [&](const Hung& b) { return b.entity == h.entity; });
      if (kept) continue;
      EXPECT_EQ(h.kind, "worn") << c.slot;
      EXPECT_EQ(h.model, c.item) << c.slot;
      EXPECT_EQ(h.pruned, c.pruned) << c.slot << " mount " << h.mount;
      // The mount number is the index into MOUNTS, and on the game rig the anchor node has the
      // mount's own bone name.
      EXPECT_EQ(h.bone, MOUNTS[static_cast<std::size_t>(h.mount)].bone);
      spawned.push_back(h.mount);
    }
    std::ranges::sort(spawned);
    EXPECT_EQ(spawned, c.mounts) << c.slot << " " << c.item;
    // Everything of the other slots is still the same entity.
    const auto slot = shared::equip_slot_from_key(c.slot);
    for (const Hung& b : before) {
      // The kind is tested first on purpose. Held items have mount -1, which as an unsigned index
      // would lie far outside MOUNTS.
      const bool replaced = b.kind == "worn" && MOUNTS[static_cast<std::size_t>(b.mount)].slot == *slot;
      const bool kept = std::ranges::any_of(after, [&](const Hung& h) { return h.entity == b.entity; });
      EXPECT_EQ(kept, !replaced) << c.slot << " " << b.kind << " " << b.model;
    }
  }
}

// Writing equal equipment touches the component but must not respawn anything. The gear pass
// therefore has to compare items, not rely on the component having been written.
TEST(GearSlots, TheSameItemAgainDoesNothing) {
  GearClient client;
  const engine::Entity figure = client.dressed_rig(GAME_RIG, WARRIOR);
  walk_until_ready(client, figure);
  const std::vector<Hung> before = client.hung(figure);
  // Taken before the equipment is written, so the window checked at the end covers the whole frame
  // that handles it.
  const engine::Tick tick = client.world().change_tick();
  client.dress(figure, WARRIOR);
  client.frames(1);
  const std::vector<Hung> after = client.hung(figure);
  ASSERT_EQ(after.size(), before.size());
  // Comparing by index works because an unchanged set of entities comes back from the queries in
  // the same order.
  for (std::size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(after[i].entity, before[i].entity);
  // Nothing was written to the figure's bookkeeping either.
  const engine::SystemTicks since{tick, client.world().change_tick()};
  EXPECT_EQ((client.world().query<engine::Entity, engine::Changed<GearAttach>>(since).count()), 0u);
}

// The chest needs spine_pivot, arm_l and arm_r. With arm_l gone the other two copies still hang,
// and the gap is reported once per item, not once per frame.
TEST(GearSlots, AMissingWornBoneIsLoggedOnceUntilTheItemChanges) {
  GearClient client;
  std::vector<std::string_view> nodes = GAME_RIG;
  std::erase(nodes, "arm_l");
  const engine::Entity figure = client.dressed_rig(nodes, {{"Chest", "Cloth_Chest_04"}});
  walk_until_ready(client, figure);
  EXPECT_EQ(client.hung(figure).size(), 2u);
  auto lines = client.log->taken();
  // The first line is the one of the walk itself; the second is the report about the bone.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "gear_mount: no anchor 'arm_l' for Cloth_Chest_04 (Chest)");
  client.frames(5);
  EXPECT_TRUE(client.log->taken().empty());
  client.dress(figure, {{"Chest", "Leather_Chest_04"}});
  // Three frames, yet one line: the new item is reported afresh and then falls silent as the old
  // one did.
  client.frames(3);
  lines = client.log->taken();
  EXPECT_EQ(lines, (std::vector<std::string>{"gear_mount: no anchor 'arm_l' for Leather_Chest_04 (Chest)"}));
}

// The TwoHanded marker sits on the figure, not on the weapon, so it has to be removed as well as
// added. Both ways of losing it are covered: a one-handed weapon in place of the staff, and an
// empty main hand.
TEST(GearSlots, TwoHandedFollowsTheMainHand) {
  GearClient client;
  const engine::Entity figure = client.dressed_rig(GAME_RIG, {{"MainHand", "Staff_04"}});
  walk_until_ready(client, figure);
  client.frames(1);
  EXPECT_NE(client.world().get<TwoHanded>(figure), nullptr);
  client.dress(figure, {{"MainHand", "Sword_04"}});
  client.frames(1);
  EXPECT_EQ(client.world().get<TwoHanded>(figure), nullptr);
  client.dress(figure, {{"MainHand", "Staff_04"}});
  client.frames(1);
  EXPECT_NE(client.world().get<TwoHanded>(figure), nullptr);
  // An empty list clears the main hand, and both the marker and the staff's model must go.
  client.dress(figure, {});
  client.frames(1);
  EXPECT_EQ(client.world().get<TwoHanded>(figure), nullptr);
  EXPECT_TRUE(client.hung(figure).empty());
}

TEST(GearSlots, TheOffHandFallsBackByItsKind) {
  GearClient client;
  // With its table entry gone the shield has to use the ShieldGrip default. The dagger ends up on
  // the DaggerGrip default without any edit to the table.
  client.get<HeldGrips>().grips.erase("Shield_04@hand_l");
  const engine::Entity dagger = client.dressed_rig(GAME_RIG, {{"OffHand", "Dagger_04"}});
  const engine::Entity shield = client.dressed_rig(GAME_RIG, {{"OffHand", "Shield_04"}});
  // Waiting for one rig is enough: both have the same bones and were spawned before the same
  // frame, so they become ready together.
  walk_until_ready(client, shield);
  const auto daggers = client.hung(dagger, "offhand");
  ASSERT_EQ(daggers.size(), 1u);
  EXPECT_FALSE(daggers[0].shield);
  EXPECT_EQ(daggers[0].bone, "hand_l");
  EXPECT_EQ(daggers[0].transform, DaggerGrip{}.grip.transform());
  const auto shields = client.hung(shield, "offhand");
  ASSERT_EQ(shields.size(), 1u);
  EXPECT_TRUE(shields[0].shield);
  EXPECT_EQ(shields[0].transform, ShieldGrip{}.grip.transform());
}

// Three figures share one key but differ in where their equipment comes from. One has a preview,
// one is a player found in the snapshot, and one is an NPC, for which the same key text finds
// nothing.
TEST(GearSource, PreviewThenSnapshotThenNothing) {
  GearClient client;
  const std::string key = "ann:bob";
  shared::CharacterSnapshot bob;
  bob.key = key;
  bob.equipment = equipment({{"MainHand", "Sword_04"}});
  client.get<WorldState>().snapshot.characters.emplace(key, bob);

  // The preview wins over the snapshot, also on a character's key, even while it is empty.
  const engine::Entity previewed = client.dressed_rig(GAME_RIG, {});
  client.world().insert(previewed, EntityId{EntityId::Player{key}});
  const engine::Entity character = client.rig(GAME_RIG);
  client.world().insert(character, EntityId{EntityId::Player{key}});
  const engine::Entity npc = client.rig(GAME_RIG);
  client.world().insert(npc, EntityId{EntityId::Npc{key}});
  client.frames(3);
  EXPECT_TRUE(client.hung(previewed).empty());
  EXPECT_TRUE(client.hung(npc).empty());
  ASSERT_EQ(client.hung(character).size(), 1u);
  // Kept to show later that the sword which returns with the key is a new entity and not the old
  // one shown again.
  const engine::Entity first_sword = client.hung(character)[0].entity;

  client.dress(previewed, {{"OffHand", "Dagger_04"}});
  client.frames(1);
  const auto preview_gear = client.hung(previewed);
  ASSERT_EQ(preview_gear.size(), 1u);
  EXPECT_EQ(preview_gear[0].model, "Dagger_04");

  // The key leaves the snapshot: its gear goes; it comes back: its gear is spawned anew.
  client.get<WorldState>().snapshot.characters.clear();
  client.frames(1);
  EXPECT_TRUE(client.hung(character).empty());
  // Losing the snapshot entry does not touch the previewed figure, whose dagger never came from
  // there.
  EXPECT_EQ(client.hung(previewed).size(), 1u);
  client.get<WorldState>().snapshot.characters.emplace(key, bob);
  client.frames(1);
  ASSERT_EQ(client.hung(character).size(), 1u);
  EXPECT_NE(client.hung(character)[0].entity, first_sword);
  EXPECT_TRUE(client.hung(npc).empty());
}

// The grip pass runs each frame but writes a transform only where it differs from the grip. That
// keeps change detection quiet, and the test counts written transforms to prove it.
TEST(GearGrips, EditsShowOnTheNextFrameAndAnUneditedFrameWritesNoTransform) {
  GearClient client;
  // Without its own entry the sword takes the WeaponGrip resource, so the edit further down
  // reaches it. With the entry in place that edit would change nothing.
  client.get<HeldGrips>().grips.erase("Sword_04@hand_r");
  const engine::Entity figure = client.hero(WARRIOR);
  walk_until_ready(client, figure);
  // Waits until all item scenes are instanced, so that loading cannot add writes to the counts
  // below.
  ASSERT_TRUE(client.update_until([&] {
    for (const Hung& h : client.hung(figure))
      if (!client.world().get<engine::Children>(h.entity)) return false;
    return true;
  }));
  // Counts the item models whose Transform was written after the given tick. Each model carries
  // one of the three marker components, so none is counted twice.
  const auto rewritten = [&](engine::Tick since) {
    const engine::SystemTicks ticks{since, client.world().change_tick()};
    engine::World& world = client.world();
    return world.query<engine::Changed<engine::Transform>, engine::With<WeaponModel>>(ticks).count() +
           world.query<engine::Changed<engine::Transform>, engine::With<OffhandModel>>(ticks).count() +
           world.query<engine::Changed<engine::Transform>, engine::With<WornPiece>>(ticks).count();
  };
  engine::Tick tick = client.world().change_tick();
  client.frames(2);
  EXPECT_EQ(rewritten(tick), 0u);

  Grip edited = WeaponGrip{}.grip;
  edited.t.y += 0.25f;
  client.get<WeaponGrip>().grip = edited;
  // The tick is taken again after the edit, so the count covers just the one frame that applies
  // it. One write is expected: shield and worn pieces do not use WeaponGrip.
  tick = client.world().change_tick();
  client.frames(1);
  EXPECT_EQ(rewritten(tick), 1u);
  EXPECT_EQ(client.hung(figure, "weapon")[0].transform, edited.transform());

  // A model moved off its grip by anything else is put back on the next frame, and only that one.
  const Hung robe = client.hung(figure, "worn")[0];
  // The write from outside marks the transform as changed too. For that reason the tick is renewed
  // only after the frame that puts the model back, and the following frame must write nothing.
  client.world().get_mut<engine::Transform>(robe.entity)->translation.x += 1.0f;
  client.frames(1);
  EXPECT_EQ(*client.world().get<engine::Transform>(robe.entity), robe.transform);
  tick = client.world().change_tick();
  client.frames(1);
  EXPECT_EQ(rewritten(tick), 0u);
}

}  // namespace
}  // namespace client
