// A figure's worn set, the pruning of its worn copies, the binding of its skinned parts and the tints of
// its look, each on small trees built in memory, and pruning and binding once more on the generated models.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/log/debug_format.hpp"

#include "app_fixture.hpp"
#include "client/world/assets.hpp"
#include "client/world/look_tint.hpp"
#include "client/world/npc_dressing.hpp"
#include "client/world/skinned_attach.hpp"
#include "client/world/weapon_attach.hpp"
#include "client/world/worn_set.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/name.hpp"
#include "engine/log/layer.hpp"
#include "engine/scene/scene.hpp"
#include "engine/transform/visibility.hpp"

namespace client {
namespace {

// The lines of the log whose message begins with one of the prefixes, with their level.
struct LineLog final : engine::log::Layer {
  explicit LineLog(std::vector<std::string> wanted) : prefixes(std::move(wanted)) {}
  // Lines that match no prefix are dropped before the lock is taken, which works because the
  // prefixes stay unchanged after construction. Just Warn becomes "W "; any other level, errors
  // included, is written as "I ".
  void on_event(const engine::log::Event& event, const engine::log::SpanStack&) override {
    const std::string line(event.message);
    if (std::ranges::none_of(prefixes, [&](const std::string& p) { return line.starts_with(p); })) return;
    const std::lock_guard lock(mutex);
    lines.push_back((event.level == engine::log::Level::Warn ? "W " : "I ") + line);
  }
  // Hands over the collected lines and leaves the list empty under one lock, so a test sees what
  // was logged since its previous call and no line is lost between reading and clearing.
  std::vector<std::string> taken() {
    const std::lock_guard lock(mutex);
    return std::exchange(lines, {});
  }
  std::vector<std::string> prefixes;
  // Guards lines, which on_event fills and taken empties.
  std::mutex mutex;
  std::vector<std::string> lines;
};

// Ties the log layer to a scope: it is added on construction and removed on destruction. The
// removal takes no argument and so cannot single out this layer, which means two of these should
// not be alive at once.
struct Logged {
  std::shared_ptr<LineLog> log;
  explicit Logged(std::vector<std::string> prefixes) : log(std::make_shared<LineLog>(std::move(prefixes))) {
    engine::log::add_layer(log);
  }
  ~Logged() { engine::log::clear_layers(); }
};

// The systems on their own in a bare app, with the material store the tints need.
struct WearApp {
  engine::App app;
  // Messages of other systems are filtered out, so a check that no lines were logged speaks for
  // these three prefixes alone.
  Logged logged{{"worn_prune:", "skinned_attach:", "look_tint:"}};

  // The store is created before the first frame because the tint systems look materials up in it.
  // No system that turns a WearSet into parts is added, so the tests can inspect the set after the
  // cosmetics step.
  WearApp() {
    app.init_resource<engine::AssetStore<engine::StandardMaterial>>();
    app.add_systems(engine::Update, engine::system<&worn_prune_system>(),
                    engine::system<&skinned_attach_system>(), engine::system<&look_cosmetics_system>(),
                    engine::system<&look_tint_system>(), engine::system<&look_part_tint_system>());
  }
  engine::World& world() { return app.world(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      app.update();
  }
  // Drains the log: a second call straight after the first returns nothing.
  std::vector<std::string> lines() { return logged.log->taken(); }
  engine::AssetStore<engine::StandardMaterial>& materials() {
    return *world().resource_mut<engine::AssetStore<engine::StandardMaterial>>();
  }
  // The child gets a name and a local transform but no WorldTransform; tests that need a world
  // matrix set one by hand.
  engine::Entity node(engine::Entity parent, std::string name) {
    return engine::spawn_child(world(), parent, engine::Name{std::move(name)}, engine::Transform{});
  }
  // Tests the ancestry of each named entity instead of walking down. Unnamed nodes do not appear,
  // and two nodes of one name count as one.
  std::set<std::string> names_below(engine::Entity root) {
    std::set<std::string> out;
    for (auto [e, name] : world().query<engine::Entity, const engine::Name>())
      if (e != root && engine::is_ancestor_or_self(world(), root, e)) out.insert(name.value);
    return out;
  }
};

// The marker is case-sensitive and may stand anywhere in the name, as long as the end or a
// non-letter follows it. "Arm_left" fails because an e follows the l.
TEST(SideMarker, MarkedOnlyByAnUnderscoreAndTheLetterBeforeANonLetter) {
  struct Case {
    std::string name;
    bool l;
    bool r;
  };
  // In "a_lb_l" the first "_l" is followed by a letter, so the search must go on to the second.
  // The bytes of a non-ASCII character count as non-letters, and "x_r_l" carries both marks.
  for (const Case& c :
       {Case{"Arm_l", true, false}, Case{"Arm_l.001", true, false}, Case{"Arm_l_2", true, false},
        Case{"a_lb_l", true, false}, Case{"cap_l\xc3\xa9", true, false}, Case{"greave_r", false, true},
        Case{"Arm_left", false, false}, Case{"Arm_L", false, false}, Case{"Arm", false, false},
        Case{"_l", true, false}, Case{"_", false, false}, Case{"", false, false},
        Case{"x_r_l", true, true}}) {
    EXPECT_EQ(marked(c.name, 'l'), c.l) << c.name;
    EXPECT_EQ(marked(c.name, 'r'), c.r) << c.name;
  }
}

// A side mount takes names with its own mark and refuses the other mark even when a child is
// marked. A name without a mark passes just when a child carries the mount's mark, since dropping
// it would take that child along.
TEST(SideMarker, KeepsBySideNameAndMarkedChild) {
  struct Case {
    MountSide side;
    std::string name;
    bool child_marked;
    bool kept;
  };
  // On an Unmarked mount a mark in the name is enough to refuse the node, while Whole accepts even
  // "boot_r".
  for (const Case& c :
       {Case{MountSide::Whole, "boot_r", false, true}, Case{MountSide::Left, "boot_l", false, true},
        Case{MountSide::Left, "boot_r", true, false}, Case{MountSide::Left, "boot", true, true},
        Case{MountSide::Left, "boot", false, false}, Case{MountSide::Right, "boot_r", false, true},
        Case{MountSide::Right, "boot_l", true, false}, Case{MountSide::Right, "boot", true, true},
        Case{MountSide::Right, "boot", false, false}, Case{MountSide::Unmarked, "torso", false, true},
        Case{MountSide::Unmarked, "torso_l", false, false},
        Case{MountSide::Unmarked, "torso_r", true, false}}) {
    EXPECT_EQ(keeps(c.side, c.name, c.child_marked), c.kept)
        << mount_side_name(c.side) << " " << c.name << " " << c.child_marked;
  }
}

TEST(WornPrune, EachMountKeepsItsOwnNodesOnce) {
  struct Case {
    uint8_t mount;
    std::vector<std::string> nodes;
    std::set<std::string> kept;
    std::vector<std::string> lines;
  };
  // The side alone does not decide: mount 7 is a Left mount and still drops "cuisse_l", and mount
  // 1 drops the unmarked "pauldron" but keeps "torso". The lines come in reverse order of
  // spawning, "greave_r" before "cuisse_l", so the order of the walk is part of what is checked.
  const std::vector<Case> cases{
      {7,
       {"cuisse_l", "greave_l", "greave_r"},
       {"greave_l"},
       {"I worn_prune: drop 'greave_r' on Left mount (Plate_Legs)",
        "I worn_prune: drop 'cuisse_l' on Left mount (Plate_Legs)"}},
      {1, {"pauldron", "torso"}, {"torso"}, {"I worn_prune: drop 'pauldron' on Unmarked mount (Plate_Legs)"}},
      {2, {"torso", "pauldron_l"}, {"pauldron_l"}, {"I worn_prune: drop 'torso' on Left mount (Plate_Legs)"}},
  };
  // A fresh app per case keeps the nodes and log lines of one mount out of the next.
  for (const Case& c : cases) {
    WearApp wear;
    const engine::Entity piece =
        wear.world().spawn(WornPiece{"Plate_Legs", c.mount, false}, engine::Transform{});
    for (const std::string& name : c.nodes)
      wear.node(piece, name);
    // One frame is enough to drop the nodes, log them and set the pruned flag.
    wear.frames(1);
    EXPECT_EQ(wear.names_below(piece), c.kept) << int(c.mount);
    EXPECT_EQ(wear.lines(), c.lines) << int(c.mount);
    EXPECT_TRUE(wear.world().get<WornPiece>(piece)->pruned);
    // Pruned for good: a node arriving later stays.
    wear.node(piece, "cuisse_r");
    wear.frames(1);
    // "cuisse_r" belongs to none of the three mounts' kept sets, so a second pruning would have
    // removed it.
    EXPECT_TRUE(wear.names_below(piece).contains("cuisse_r"));
    EXPECT_TRUE(wear.lines().empty());
  }
}

TEST(WornPrune, MarkedChildrenOpenTheWayAndMarkedSubtreesKeepTheirOwnSide) {
  WearApp wear;
  const engine::Entity piece = wear.world().spawn(WornPiece{"Glove", 12, false}, engine::Transform{});
  const engine::Entity way = wear.node(piece, "wrap");  // unmarked, with an l-marked child: stays
  wear.node(way, "glove_l");
  const engine::Entity gone = wear.node(piece, "cuff");  // unmarked, no marked child: goes with its subtree
  // "_left" is no side marker, so this child does not open the way for the unmarked node above it.
  wear.node(gone, "lining_left");
  const engine::Entity side = wear.node(piece, "hand_l");
  wear.node(side, "finger");                                      // inside an l subtree: stays
  wear.node(side, "thumb_r");                                     // the other side: goes
  engine::spawn_child(wear.world(), piece, engine::Transform{});  // unnamed: stays
  const engine::Entity bare = wear.world().spawn(WornPiece{"Glove", 12, false}, engine::Transform{});
  wear.frames(1);
  EXPECT_EQ(wear.names_below(piece), (std::set<std::string>{"wrap", "glove_l", "hand_l", "finger"}));
  EXPECT_FALSE(wear.world().get<WornPiece>(bare)->pruned);  // nothing instanced yet: waits
  // The node has the wrong side for this mount. It is dropped and the piece still counts as
  // pruned, although nothing remains below it.
  wear.node(bare, "glove_r");
  wear.frames(1);
  EXPECT_TRUE(wear.world().get<WornPiece>(bare)->pruned);
  EXPECT_TRUE(wear.names_below(bare).empty());
}

// A holder with a rig below an unnamed node, and a part below it with its own copy of the skeleton and
// one mesh node whose single primitive is skinned to that copy.
struct BindScene {
  // mesh_node and mesh stay unset when the scene is built without an instance. The bone lists
  // follow the order of the names passed in, so tests can address bones by index.
  engine::Entity holder, part, mesh_node, mesh;
  std::vector<engine::Entity> rig_bones, own_bones;
};

BindScene bind_scene(WearApp& wear, const std::vector<std::string>& rig,
                     const std::vector<std::string>& joints, bool instanced = true) {
  BindScene s;
  engine::World& w = wear.world();
  s.holder = w.spawn(engine::Transform{}, engine::WorldTransform{});
  // The armature has no name, so the rig's bones can be found only by searching deeper than the
  // holder's direct children.
  const engine::Entity armature = engine::spawn_child(w, s.holder, engine::Transform{});
  for (const std::string& bone : rig)
    s.rig_bones.push_back(wear.node(armature, bone));
  // The part starts as a freshly spawned one does: hidden, with no tries counted. Its world matrix
  // differs from the identity, so a binding that ignored it would move the mesh.
  s.part = engine::spawn_child(w, s.holder, SkinnedPart{"outfits/coat", 0}, engine::Transform{},
                               engine::Visibility::Hidden,
                               engine::WorldTransform{glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3))});
  // A part without children stands for a model whose scene has not been instanced yet.
  if (!instanced) return s;
  const engine::Entity skeleton = engine::spawn_child(w, s.part, engine::Name{"root"}, engine::Transform{});
  for (const std::string& joint : joints)
    s.own_bones.push_back(wear.node(skeleton, joint));
  s.mesh_node = wear.node(s.part, "coat");
  engine::SkinnedMesh skinned;
  // The mesh is skinned to the part's own copies of the bones; binding has to replace these by the
  // rig's bones of the same name.
  skinned.joints = s.own_bones;
  // A skin needs one inverse bind matrix per joint, at the same index.
  skinned.inverse_bind_matrices.resize(s.own_bones.size(), glm::mat4(1.0f));
  // Translation, rotation and scale are combined so that a binding which carried over just one of
  // them would be noticed. The matrix is set by hand and does not follow from the local transforms
  // above the mesh.
  const glm::mat4 placed = glm::scale(
      glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(-2, 0.5f, 4)), 0.7f, glm::vec3(0, 1, 0)),
      glm::vec3(1.5f));
  s.mesh = engine::spawn_child(w, s.mesh_node, engine::Transform{}, engine::MeshRef{}, std::move(skinned),
                               engine::WorldTransform{placed});
  return s;
}

TEST(SkinnedAttach, WaitsForTheSceneWithOneCounterAndBindsOnItsArrival) {
  WearApp wear;
  BindScene s = bind_scene(wear, {"hips", "arm_l"}, {}, false);
  wear.frames(100);
  // The counter rises by one per frame while the part waits: 100 frames, 100 tries.
  EXPECT_EQ(wear.world().get<SkinnedPart>(s.part)->tries, 100u);
  // The scene arrives: all its bones are on the rig.
  const BindScene arrived = [&] {
    engine::World& w = wear.world();
    const engine::Entity skeleton = engine::spawn_child(w, s.part, engine::Name{"root"}, engine::Transform{});
    const engine::Entity hips = wear.node(skeleton, "hips");
    const engine::Entity mesh_node = wear.node(s.part, "coat");
    engine::SkinnedMesh skinned;
    skinned.joints = {hips};
    skinned.inverse_bind_matrices = {glm::mat4(1.0f)};
    const engine::Entity mesh = engine::spawn_child(w, mesh_node, engine::Transform{}, engine::MeshRef{},
                                                    std::move(skinned), engine::WorldTransform{});
    BindScene out = s;
    out.mesh = mesh;
    return out;
  }();
  // A part that has waited is looked at again in the next frame, and with its bones all present it
  // binds without further delay.
  wear.frames(1);
  EXPECT_FALSE(wear.world().has<SkinnedPart>(s.part));
  ASSERT_TRUE(wear.world().has<WornOutfit>(s.part));
  EXPECT_EQ(wear.world().get<WornOutfit>(s.part)->path, "outfits/coat");
  // The joint now points at the rig's own "hips", the first of the two rig bones.
  EXPECT_EQ(wear.world().get<engine::SkinnedMesh>(arrived.mesh)->joints,
            std::vector<engine::Entity>{s.rig_bones[0]});
  const auto lines = wear.lines();
  // The 100 frames of waiting left no line of their own.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], fmt::format("I skinned_attach: 'outfits/coat' -> 1 meshes on rig {}", s.holder));
}

// Without an instance there is nothing to bind, so unlike a part with a missing bone this one ends
// with neither SkinnedPart nor WornOutfit.
TEST(SkinnedAttach, APartThatNeverInstancesIsGivenUpOnceAndStaysHidden) {
  WearApp wear;
  const BindScene s = bind_scene(wear, {"hips"}, {}, false);
  wear.frames(static_cast<int>(SKINNED_PART_WAIT_LIMIT));
  // The limit is inclusive: after exactly that many frames the part is still waiting and nothing
  // has been logged. The next frame gives it up.
  EXPECT_EQ(wear.world().get<SkinnedPart>(s.part)->tries, SKINNED_PART_WAIT_LIMIT);
  EXPECT_TRUE(wear.lines().empty());
  // Several frames more than needed, so that a warning repeated per frame would show up as extra
  // lines.
  wear.frames(5);
  EXPECT_EQ(wear.lines(), std::vector<std::string>{"W skinned_attach: 'outfits/coat' never instanced"});
  EXPECT_FALSE(wear.world().has<SkinnedPart>(s.part));
  EXPECT_FALSE(wear.world().has<WornOutfit>(s.part));
  EXPECT_EQ(*wear.world().get<engine::Visibility>(s.part), engine::Visibility::Hidden);
}

TEST(SkinnedAttach, AMissingBoneWaitsTheLimitThenFollowsTheHolderAndIsNamedOnce) {
  WearApp wear;
  const BindScene s = bind_scene(wear, {"hips", "arm_l"}, {"hips", "arm_l", "tail"});
  // A second mesh with the same missing joint.
  engine::SkinnedMesh second;
  // The joints stand in another order than in the first mesh, "tail" before "hips", so a
  // replacement that assumed a common order would fail.
  second.joints = {s.own_bones[2], s.own_bones[0]};
  second.inverse_bind_matrices.resize(2, glm::mat4(1.0f));
  const engine::Entity other = engine::spawn_child(wear.world(), s.mesh_node, engine::Transform{},
                                                   std::move(second), engine::WorldTransform{});
  // A missing bone may still arrive, so through the whole limit the part stays pending and silent.
  wear.frames(static_cast<int>(SKINNED_PART_WAIT_LIMIT));
  EXPECT_TRUE(wear.world().has<SkinnedPart>(s.part));
  EXPECT_TRUE(wear.lines().empty());
  wear.frames(1);
  EXPECT_TRUE(wear.world().has<WornOutfit>(s.part));
  // "hips" and "arm_l" go to their rig bones, while "tail" falls back to the holder. The list
  // keeps its length, so the joints still line up with their inverse bind matrices.
  EXPECT_EQ(wear.world().get<engine::SkinnedMesh>(s.mesh)->joints,
            (std::vector<engine::Entity>{s.rig_bones[0], s.rig_bones[1], s.holder}));
  // The replacement is made in place for each mesh: the holder stands first here because "tail"
  // did.
  EXPECT_EQ(wear.world().get<engine::SkinnedMesh>(other)->joints,
            (std::vector<engine::Entity>{s.holder, s.rig_bones[0]}));
  // Two meshes lack "tail", yet each warning names it once, as the missing names are gathered per
  // part. The count of meshes in the last line covers both.
  EXPECT_EQ(
      wear.lines(),
      (std::vector<std::string>{
          "W skinned_attach: 'outfits/coat' rig never resolved 1 bones — attaching degraded: [\"tail\"]",
          "W skinned_attach: 'outfits/coat' joints w/o rig bone: [\"tail\"]",
          fmt::format("I skinned_attach: 'outfits/coat' -> 2 meshes on rig {}", s.holder)}));
}

TEST(SkinnedAttach, TheFirstRigNodeOfANameWinsAndPendingPartsAreNotSearched) {
  WearApp wear;
  // Two rig nodes share the name "hips". The second is met first in the walk and must not be
  // overwritten by the other.
  const BindScene s = bind_scene(wear, {"hips", "hips", "arm_l"}, {"hips", "arm_l", "spine"});
  // Another part, still waiting under the same rig, holds the only "spine".
  const engine::Entity waiting = engine::spawn_child(wear.world(), s.holder, SkinnedPart{"hair/beard", 0},
                                                     engine::Transform{}, engine::Visibility::Hidden);
  wear.node(wear.node(waiting, "root"), "spine");
  wear.frames(1);
  EXPECT_EQ(wear.world().get<SkinnedPart>(s.part)->tries, 1u);  // "spine" is not the rig's
  // The rig grows its spine; later children come first in the walk.
  const engine::Entity spine = wear.node(wear.world().get<engine::Parent>(s.rig_bones[0])->entity, "spine");
  wear.frames(1);
  ASSERT_TRUE(wear.world().has<WornOutfit>(s.part));
  // "hips" resolves to index 1, the later of the two nodes, then "arm_l" to index 2 and "spine" to
  // the bone just added.
  EXPECT_EQ(wear.world().get<engine::SkinnedMesh>(s.mesh)->joints,
            (std::vector<engine::Entity>{s.rig_bones[1], s.rig_bones[2], spine}));
}

TEST(SkinnedAttach, ABoundPartHoldsExactlyItsMeshesWhereTheyWereAndIsShown) {
  WearApp wear;
  const BindScene s = bind_scene(wear, {"hips", "arm_l"}, {"hips", "arm_l"});
  // Taken as a value before the frame runs, because binding changes the mesh's place in the tree.
  const glm::mat4 world_before = wear.world().get<engine::WorldTransform>(s.mesh)->matrix;
  wear.frames(1);
  engine::World& w = wear.world();
  // The mesh moves up to hang directly below the part. Its former node and the part's own bones
  // are removed, which is possible because the joints now point at the rig.
  EXPECT_EQ(w.get<engine::Children>(s.part)->entities, std::vector<engine::Entity>{s.mesh});
  EXPECT_FALSE(w.alive(s.mesh_node));
  for (const engine::Entity bone : s.own_bones)
    EXPECT_FALSE(w.alive(bone));
  // The part was hidden while its joints were unresolved and is shown once it is bound.
  EXPECT_EQ(*w.get<engine::Visibility>(s.part), engine::Visibility::Visible);
  // The world place is the part's matrix times the mesh's new local transform. With the part at
  // (1, 2, 3) and the mesh at (-2, 0.5, 4), the local translation has to become (-3, -1.5, 1).
  const glm::mat4 world_after =
      w.get<engine::WorldTransform>(s.part)->matrix * engine::to_matrix(*w.get<engine::Transform>(s.mesh));
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      EXPECT_NEAR(world_after[c][r], world_before[c][r], 1e-5f) << c << "," << r;
}

// A holder with a look and a mesh per named material, and its parts.
struct TintScene {
  // meshes and materials run in parallel: materials[i] is the handle that meshes[i] started with,
  // kept so a test can tell whether the mesh was moved to a copy.
  engine::Entity holder;
  std::vector<engine::Entity> meshes;
  std::vector<engine::Handle<engine::StandardMaterial>> materials;
};

TintScene tint_scene(WearApp& wear, const shared::CharLook& look,
                     const std::vector<std::string>& material_names) {
  TintScene s;
  engine::World& w = wear.world();
  s.holder = w.spawn(Look{look}, engine::Transform{});
  // The meshes hang below an extra node, so the tint has to search deeper than the holder's
  // children.
  const engine::Entity body = engine::spawn_child(w, s.holder, engine::Transform{});
  for (const std::string& name : material_names) {
    engine::StandardMaterial material;
    material.name = name;
    // These are the values of BASE, converted because the store holds linear colour.
    material.base_color = engine::linear_from_srgb({0.8f, 0.6f, 0.4f, 0.5f});
    s.materials.push_back(wear.materials().add(material));
    s.meshes.push_back(engine::spawn_child(
        w, body, engine::Transform{}, engine::MaterialRef<engine::StandardMaterial>{s.materials.back()}));
  }
  return s;
}

// Follows the mesh's current material reference, so after a tint it reads the copy and not the
// original.
glm::vec4 srgb_of(WearApp& wear, engine::Entity mesh) {
  const auto handle = wear.world().get<engine::MaterialRef<engine::StandardMaterial>>(mesh)->handle;
  return engine::srgb_from_linear(wear.materials().get(handle)->base_color);
}

// Compares four components, alpha included. The tolerance absorbs the rounding of the way from
// sRGB to linear and back.
void expect_near(glm::vec4 got, glm::vec4 want, const std::string& what) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " component " << i;
}

// Sets the two colours and leaves the look's other fields at their defaults.
shared::CharLook colours(shared::Colour skin, shared::Colour hair) {
  shared::CharLook look;
  look.skin = skin;
  look.hair_color = hair;
  return look;
}

// The colour of the test materials in sRGB. An alpha below 1 shows whether a tint leaves
// transparency alone.
constexpr glm::vec4 BASE{0.8f, 0.6f, 0.4f, 0.5f};

TEST(LookTint, BodyMaterialsTakeTheLooksColoursOnCopies) {
  struct Case {
    std::string what;
    shared::CharLook look;
    std::vector<std::string> materials;
    std::vector<glm::vec4> after;  // sRGB per mesh
    // Not the number of meshes in the scene: those left unchanged are not counted.
    std::size_t logged;            // meshes counted in the log line, 0 for none
  };
  const shared::Colour white{1, 1, 1};
  // The skin colour (0.5, 1, 2) turns BASE into (0.8 * 0.5, 0.6 * 1, 0.4 * 2) = (0.4, 0.6, 0.8),
  // so a factor above 1 brightens. The eyes material takes the skin colour too, which makes two
  // meshes, while a plain "Skin" matches nothing.
  const std::vector<Case> cases{
      {"all white", colours(white, white), {"MI_Superhero_Skin"}, {BASE}, 0},
      {"other names only",
       colours({0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}),
       {"M_cloth", "Skin"},
       {BASE, BASE},
       0},
      {"skin only",
       colours({0.5f, 1.0f, 2.0f}, white),
       {"MI_Superhero_Skin", "MI_Hair_Short", "MI_Superhero_Eyes"},
       {{0.4f, 0.6f, 0.8f, 0.5f}, BASE, {0.4f, 0.6f, 0.8f, 0.5f}},
       2},
      {"hair only",
       colours(white, {0.5f, 0.5f, 0.5f}),
       {"MI_Superhero_Skin", "MI_Hair_Short"},
       {BASE, {0.4f, 0.3f, 0.2f, 0.5f}},
       1},
  };
  for (const Case& c : cases) {
    WearApp wear;
    const TintScene s = tint_scene(wear, c.look, c.materials);
    wear.frames(1);
    // The mark is set even when white colours or other names left nothing to change, so the holder
    // counts as done.
    EXPECT_TRUE(wear.world().has<LookTintApplied>(s.holder)) << c.what;
    for (std::size_t i = 0; i < s.meshes.size(); ++i) {
      expect_near(srgb_of(wear, s.meshes[i]), c.after[i], c.what);
      // An exact comparison works here because unchanged entries are BASE itself and not a
      // computed colour.
      const bool changed = c.after[i] != BASE;
      EXPECT_EQ(wear.world().get<engine::MaterialRef<engine::StandardMaterial>>(s.meshes[i])->handle !=
                    s.materials[i],
                changed)
          << c.what;
      // The original must keep its colour, since other figures may use the same material.
      expect_near(engine::srgb_from_linear(wear.materials().get(s.materials[i])->base_color), BASE,
                  c.what + ", the old material");
    }
    const auto lines = wear.lines();
    // A tint that changed no mesh is silent and does not report a count of zero.
    if (c.logged == 0) {
      EXPECT_TRUE(lines.empty()) << c.what;
    } else {
      EXPECT_EQ(lines, std::vector<std::string>{fmt::format("I look_tint: rig {} recolored {} meshes",
                                                            s.holder, c.logged)})
          << c.what;
    }
  }
}

TEST(LookTint, WaitsForANamedMaterialAndLeavesASharedOneToTheOthers) {
  WearApp wear;
  const shared::CharLook look = colours({0.5f, 1.0f, 2.0f}, {1, 1, 1});
  const engine::Entity early = wear.world().spawn(Look{look}, engine::Transform{});
  engine::spawn_child(wear.world(), early, engine::Transform{});  // a body without materials yet
  const TintScene one = tint_scene(wear, look, {"MI_Superhero_Skin"});
  // This character has a white skin colour and uses the very material that the first one tints, so
  // any change seen on its mesh would have leaked through the shared handle.
  const engine::Entity two = wear.world().spawn(Look{colours({1, 1, 1}, {0.2f, 0.2f, 0.2f})});
  const engine::Entity shared_mesh = engine::spawn_child(
      wear.world(), engine::spawn_child(wear.world(), two, engine::Transform{}), engine::Transform{},
      engine::MaterialRef<engine::StandardMaterial>{one.materials[0]});
  wear.frames(1);
  // With no material below it yet, the holder stays unmarked and is tried again. The second
  // character has a named material and is finished, though its white skin colour changes nothing.
  EXPECT_FALSE(wear.world().has<LookTintApplied>(early));
  EXPECT_TRUE(wear.world().has<LookTintApplied>(two));
  expect_near(srgb_of(wear, shared_mesh), BASE, "the other character");
  expect_near(srgb_of(wear, one.meshes[0]), {0.4f, 0.6f, 0.8f, 0.5f}, "the tinted one");
  // The body arrives a frame later.
  engine::StandardMaterial skin;
  skin.name = "MI_Superhero_Skin";
  // This mesh hangs directly below the holder, so the depth at which a named material is found
  // does not matter.
  engine::spawn_child(wear.world(), early, engine::Transform{},
                      engine::MaterialRef<engine::StandardMaterial>{wear.materials().add(skin)});
  wear.frames(1);
  EXPECT_TRUE(wear.world().has<LookTintApplied>(early));
}

// A bound part with one mesh, below the holder.
engine::Entity bound_part(WearApp& wear, engine::Entity holder, std::string path, std::string material_name) {
  engine::StandardMaterial material;
  material.name = std::move(material_name);
  material.base_color = engine::linear_from_srgb(BASE);
  // The part is given WornOutfit directly and skips the binding, so the tint can be tested without
  // bones or a rig.
  const engine::Entity part = engine::spawn_child(wear.world(), holder, WornOutfit{std::move(path)},
                                                  engine::Transform{}, engine::Visibility::Visible);
  engine::spawn_child(wear.world(), part, engine::Transform{},
                      engine::MaterialRef<engine::StandardMaterial>{wear.materials().add(material)});
  return part;
}

// Expects an entity that has children; at(0) throws if the list is empty.
engine::Entity only_child(WearApp& wear, engine::Entity e) {
  return wear.world().get<engine::Children>(e)->entities.at(0);
}

TEST(LookPartTint, HairPartsTakeTheHairColourOnceAndOutfitsKeepTheirs) {
  // with_look decides whether the holder carries a Look at all; without one the hair colour of the
  // case is not used.
  struct Case {
    std::string what;
    shared::Colour hair;
    std::string path;
    bool with_look;
    glm::vec4 after;
  };
  // Half grey turns BASE into (0.4, 0.3, 0.2). The outfit has the same colour in its holder's look
  // but keeps BASE, because the path and not the material decides.
  const std::vector<Case> cases{
      {"hair", {0.5f, 0.5f, 0.5f}, "hair/hair_long", true, {0.4f, 0.3f, 0.2f, 0.5f}},
      {"white hair", {1, 1, 1}, "hair/hair_long", true, BASE},
      {"outfit", {0.5f, 0.5f, 0.5f}, "outfits/male_ranger_body", true, BASE},
      {"no look", {0.5f, 0.5f, 0.5f}, "hair/beard", false, BASE},
  };
  for (const Case& c : cases) {
    WearApp wear;
    const engine::Entity holder = c.with_look ? wear.world().spawn(Look{colours({1, 1, 1}, c.hair)})
                                              : wear.world().spawn(engine::Transform{});
    // Any material name counts on a hair part.
    const engine::Entity part = bound_part(wear, holder, c.path, "M_anything");
    // Three frames reveal a repeated tint: the red channel would go 0.8, 0.4, 0.2, 0.1 instead of
    // stopping at 0.4.
    wear.frames(3);
    // Outfits, white hair and parts without a look are marked as well, so they are not examined
    // again.
    EXPECT_TRUE(wear.world().has<LookPartTintApplied>(part)) << c.what;
    expect_near(srgb_of(wear, only_child(wear, part)), c.after, c.what);
  }
}

// Two tints could reach this hair, that of the body and that of the part. It has to be coloured
// once, whether it was bound before or after the body tint ran.
TEST(LookPartTint, HairBoundBeforeTheBodyTintIsTintedOnce) {
  for (const bool waiting : {false, true}) {
    WearApp wear;
    const TintScene s = tint_scene(wear, colours({1, 1, 1}, {0.5f, 0.5f, 0.5f}), {"MI_Hair_Short"});
    // The material is named like the body's hair, so a body tint that searched worn parts as well
    // would colour it a first time.
    const engine::Entity part = bound_part(wear, s.holder, "hair/hair_buzzed", "MI_Hair_hair_buzzed");
    if (waiting) {
      // Still waiting for its rig when the body tint runs; bound later.
      wear.world().remove<WornOutfit>(part);
      wear.world().insert(part, SkinnedPart{"hair/hair_buzzed", 0});
      // The part gets a bone that the holder's rig does not have.
      engine::spawn_child(wear.world(), engine::spawn_child(wear.world(), part, engine::Name{"root"}),
                          engine::Name{"no_such_bone"});
      // The body tint runs in this frame, while the part is still marked as waiting.
      wear.frames(1);
      // The change to a bound part is made by hand, so its children and their material stay as
      // they were spawned.
      wear.world().remove<SkinnedPart>(part);
      wear.world().insert(part, WornOutfit{"hair/hair_buzzed"});
    }
    wear.frames(3);
    expect_near(srgb_of(wear, s.meshes[0]), {0.4f, 0.3f, 0.2f, 0.5f}, "body hair");
    const std::vector<engine::Entity> kids = wear.world().get<engine::Children>(part)->entities;
    // Tinting twice would give (0.2, 0.15, 0.1). Index 0 is the mesh, since the bones of the
    // waiting case were added after it.
    expect_near(srgb_of(wear, kids.at(0)), {0.4f, 0.3f, 0.2f, 0.5f}, waiting ? "waiting part" : "bound part");
  }
}

TEST(LookCosmetics, NamedStylesJoinTheWornSetOnceTheRigIsReady) {
  struct Case {
    std::string what;
    std::string hair, brows, beard;
    bool had_set;
    std::vector<std::string> paths;  // the set after the step; empty: no set
  };
  // Styles are checked one by one: two names that look like paths are refused and the valid beard
  // beside them still joins. An unknown style is dropped too, and when nothing remains no set is
  // created. New paths go behind those already in the set.
  const std::vector<Case> cases{
      {"all three",
       "hair_long",
       "brows_regular",
       "beard",
       false,
       {"hair/hair_long", "hair/brows_regular", "hair/beard"}},
      {"hair only", "hair_buns", "", "", false, {"hair/hair_buns"}},
      {"appended", "hair_buzzed", "", "beard", true, {"outfits/x", "hair/hair_buzzed", "hair/beard"}},
      {"none", "", "", "", false, {}},
      {"none with a set", "", "", "", true, {"outfits/x"}},
      {"a path for a name", "../x", "/etc/brows", "beard", false, {"hair/beard"}},
      {"an unknown style", "hair_mohawk", "", "", false, {}},
  };
  for (const Case& c : cases) {
    WearApp wear;
    shared::CharLook look;
    look.hair = c.hair;
    look.brows = c.brows;
    look.beard = c.beard;
    // A default GearAttach is not ready, which holds the step back.
    const engine::Entity holder = wear.world().spawn(Look{look}, GearAttach{});
    if (c.had_set) wear.world().insert(holder, WearSet{{"outfits/x"}});
    wear.frames(2);
    EXPECT_FALSE(wear.world().has<LookCosmeticsApplied>(holder)) << c.what;  // the rig is not ready
    // Readiness is set by hand, as no system in this app does it.
    wear.world().get_mut<GearAttach>(holder)->ready = true;
    wear.frames(1);
    EXPECT_TRUE(wear.world().has<LookCosmeticsApplied>(holder)) << c.what;
    const WearSet* set = wear.world().get<WearSet>(holder);
    // An absent set and an empty one both compare as an empty list.
    EXPECT_EQ(set ? set->paths : std::vector<std::string>{}, c.paths) << c.what;
    // Without the mark a further frame would append the same styles again.
    wear.frames(1);  // once only
    const WearSet* again = wear.world().get<WearSet>(holder);
    EXPECT_EQ(again ? again->paths : std::vector<std::string>{}, c.paths) << c.what;
  }
}

TEST(LookCosmetics, TheNpcTablesStylesPassUnchanged) {
  // "someone" goes through the same checks, so this id too must yield at least one style.
  for (const char* id : {"quessel", "vendor_cloth", "vendor_studded", "vendor_weapons", "someone"}) {
    WearApp wear;
    const NpcDressing dressing = npc_dressing(id);
    // The holder is ready from the start, so one frame is enough for its styles to join.
    const engine::Entity holder = wear.world().spawn(Look{dressing.look}, GearAttach{{}, {}, 1, true});
    wear.frames(1);
    // The expected paths follow the order hair, brows, beard. They come from the dressing itself,
    // so a style in the table that the cosmetics step refuses would be missing from the set and
    // fail the comparison.
    std::vector<std::string> want;
    for (const shared::Text* name : {&dressing.look.hair, &dressing.look.brows, &dressing.look.beard})
      if (!name->empty()) want.push_back("hair/" + name->str());
    ASSERT_TRUE(wear.world().has<WearSet>(holder)) << id;
    EXPECT_EQ(wear.world().get<WearSet>(holder)->paths, want) << id;
  }
}

// Spawning and pruning through the real client, on the generated models.
struct WearClient : HeadlessClient {
  // The clock is stepped by hand at 15625 microseconds a frame, 64 frames to the second, so timing
  // does not depend on the machine. The second update lets the requested Game state take effect
  // before a test spawns anything.
  WearClient() : HeadlessClient(generated_assets_config()) {
    app.use_manual_clock(std::chrono::microseconds(15625));
    app.update();
    request(AppState::Game);
    app.update();
  }
  engine::World& world() { return app.world(); }
  // Looks at direct children and keeps their order, which the tests compare with the order of the
  // set. A part counts whether it is still waiting or already bound.
  std::vector<engine::Entity> parts_of(engine::Entity holder) {
    std::vector<engine::Entity> out;
    if (const auto* kids = world().get<engine::Children>(holder))
      for (const engine::Entity e : kids->entities)
        if (world().has<SkinnedPart>(e) || world().has<WornOutfit>(e)) out.push_back(e);
    return out;
  }
  // The path moves from SkinnedPart to WornOutfit on binding, so both are asked. An entity with
  // neither gives an empty string.
  std::string path_of(engine::Entity part) {
    if (const auto* p = world().get<SkinnedPart>(part)) return p->path;
    if (const auto* o = world().get<WornOutfit>(part)) return o->path;
    return "";
  }
};

TEST(WearSpawn, AReadyHolderSpawnsItsSetInOrderHidden) {
  WearClient client;
  engine::World& w = client.world();
  // The last path names no generated outfit; it still has to become a part, because spawning does
  // not wait for the model.
  const std::vector<std::string> set{"outfits/male_ranger_body", "hair/beard", "outfits/none_such"};
  const engine::Entity waiting = w.spawn(engine::Transform{}, GearAttach{}, WearSet{set});
  // An empty set is used up as well and leaves no parts.
  const engine::Entity empty = w.spawn(engine::Transform{}, GearAttach{{}, {}, 1, true}, WearSet{});
  // Without a GearAttach there is no rig to wait for, so this set is spawned in the first frame.
  const engine::Entity loose = w.spawn(engine::Transform{}, WearSet{{"hair/beard"}});
  client.app.update();
  EXPECT_FALSE(w.has<WearSet>(empty));
  EXPECT_TRUE(client.parts_of(empty).empty());
  EXPECT_FALSE(w.has<WearSet>(loose));
  EXPECT_EQ(client.parts_of(loose).size(), 1u);
  client.app.update();
  ASSERT_TRUE(w.has<WearSet>(waiting));
  // Waiting must not use up or reorder the set, even over two frames.
  EXPECT_EQ(w.get<WearSet>(waiting)->paths, set);
  EXPECT_TRUE(client.parts_of(waiting).empty());
  w.get_mut<GearAttach>(waiting)->ready = true;
  client.app.update();
  EXPECT_FALSE(w.has<WearSet>(waiting));
  const std::vector<engine::Entity> parts = client.parts_of(waiting);
  ASSERT_EQ(parts.size(), 3u);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    ASSERT_TRUE(w.has<SkinnedPart>(parts[i]));
    EXPECT_EQ(w.get<SkinnedPart>(parts[i])->path, set[i]);
    // No try has been counted in the frame that spawns the part.
    EXPECT_EQ(w.get<SkinnedPart>(parts[i])->tries, 0u);
    EXPECT_EQ(*w.get<engine::Visibility>(parts[i]), engine::Visibility::Hidden);
    EXPECT_TRUE(w.has<engine::SceneInstance>(parts[i]));
  }
}

TEST(WearSpawn, HairAddedInTheFrameTheSetIsSpawnedFollowsInTheNext) {
  WearClient client;
  engine::World& w = client.world();
  shared::CharLook look;
  look.hair = "hair_long";
  // Ready with an outfit and a look at once: the set is spawned and the hair appended in the same frame.
  const engine::Entity holder = w.spawn(engine::Transform{}, GearAttach{{}, {}, 1, true},
                                        WearSet{{"outfits/male_peasant_body"}}, Look{look});
  // The first update spawns the outfit and appends the hair, the second spawns the hair. Removing
  // the used set must not take along a path that was added in the same frame.
  client.app.update();
  client.app.update();
  EXPECT_FALSE(w.has<WearSet>(holder));
  std::vector<std::string> paths;
  for (const engine::Entity part : client.parts_of(holder))
    paths.push_back(client.path_of(part));
  // The outfit stands before the hair, and neither is spawned a second time.
  EXPECT_EQ(paths, (std::vector<std::string>{"outfits/male_peasant_body", "hair/hair_long"}));
}

TEST(WornPrune, EachCopyOfAGeneratedChestKeepsOnlyItsOwnNodes) {
  WearClient client;
  engine::World& w = client.world();
  auto& server = *w.resource_mut<engine::AssetServer>();
  std::vector<engine::Entity> copies;
  // Three copies of one model differ just in their mount number, so the differences in what
  // remains come from the pruning.
  for (const uint8_t mount : {1, 2, 3})
    copies.push_back(w.spawn(WornPiece{"Cloth_Chest_04", mount, false},
                             engine::SceneInstance{load_item(server, "Cloth_Chest_04")},
                             engine::Transform{}));
  // The models load over several frames, and a copy is pruned only after its nodes exist, so the
  // flag also tells that the scene has arrived.
  ASSERT_TRUE(client.update_until([&] {
    return std::ranges::all_of(copies, [&](engine::Entity e) { return w.get<WornPiece>(e)->pruned; });
  }));
  client.app.update();
  // The model's own top node stays on every mount: it holds the mount's nodes.
  const std::vector<std::set<std::string>> kept{
      {"Cloth_Chest_04", "torso"}, {"Cloth_Chest_04", "pauldron_l"}, {"Cloth_Chest_04", "pauldron_r"}};
  // The copies were spawned for mounts 1 to 3 in order, so copies[i] belongs to mount i + 1 and is
  // compared with kept[i].
  for (std::size_t i = 0; i < copies.size(); ++i) {
    std::set<std::string> names;
    for (auto [e, name] : w.query<engine::Entity, const engine::Name>())
      if (e != copies[i] && engine::is_ancestor_or_self(w, copies[i], e)) names.insert(name.value);
    EXPECT_EQ(names, kept[i]) << "mount " << i + 1;
  }
}

}  // namespace
}  // namespace client
