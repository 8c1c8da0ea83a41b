/*
 * Spawns loaded glTF scenes into an ECS world and checks the entities that result: the node tree,
 * mesh parts, skin joints, animation players and their targets. A test writes its files, calls
 * start(), loads a scene, spawns an entity with a SceneInstance and then steps the app, since the
 * tree appears during updates and not at the spawn. Nodes are then found by name and their
 * components read. One test goes on to play a clip and follows the pose through to world space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_plugin.hpp"
#include "engine/anim/player.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/name.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/scene_plugin.hpp"
#include "engine/transform/transform_plugin.hpp"
#include "gltf_fixture.hpp"

namespace {

using namespace engine;

// Searches all named entities and returns the first match, or a null Entity if there is none. Two
// instances of one scene share their names, so this is only clear in a world with a single
// instance.
Entity named(World& world, const std::string& name) {
  for (auto [entity, label] : world.query<Entity, const Name>()) {
    if (label.value == name) return entity;
  }
  return Entity{};
}

// The folder is declared before the App and so outlives it.
struct SceneApp {
  fixture::TempAssetDir dir;
  App app;

  // Kept apart from construction so that a test can write its files first. Call it before
  // server(), which dereferences the AssetServer without a check.
  void start() {
    fixture::add_assets(app, dir.path());
    app.add_plugins(ScenePlugin{}, AnimationPlugin{}, TransformPlugin{});
  }
  World& world() { return app.world(); }
  AssetServer& server() { return *app.world().resource_mut<AssetServer>(); }
};

TEST(GltfScene, InstanceSpawnsTheNodeTreeWithMeshesMaterialsSkinAndPlayer) {
  SceneApp s;
  s.dir.write("column.glb", fixture::skinned_column(true).glb());
  s.start();
  const auto scene = s.server().load<Scene>("column.glb#Scene0");
  const Entity holder = s.world().spawn(Transform{}, SceneInstance{scene});
  std::vector<SceneSpawned> spawned;
  uint64_t cursor = 0;
  // Messages are read after each single step. The cursor moves on to end_id(), so a message seen
  // in one step is not counted again in the next.
  for (int frame = 0; frame < 3; ++frame) {
    fixture::settle(s.app, 1);
    const auto& messages = *s.world().resource<Messages<SceneSpawned>>();
    for (const auto& message : messages.since(cursor))
      spawned.push_back(message);
    cursor = messages.end_id();
  }

  const Entity root = named(s.world(), "root");
  const Entity bone_a = named(s.world(), "bone_a");
  const Entity bone_b = named(s.world(), "bone_b");
  const Entity body = named(s.world(), "body");
  ASSERT_FALSE(root.is_null());
  ASSERT_FALSE(bone_b.is_null());
  EXPECT_EQ(s.world().get<Parent>(root)->entity, holder);
  // The order matters too: it follows the node's child list in the file.
  EXPECT_EQ(s.world().get<Children>(root)->entities, (std::vector<Entity>{bone_a, body}));
  EXPECT_EQ(s.world().get<Transform>(bone_b)->translation, glm::vec3(0, 1, 0));

  // The mesh hangs below its node, with its material (name kept), bounds and joints.
  ASSERT_NE(s.world().get<Children>(body), nullptr);
  const Entity part = s.world().get<Children>(body)->entities.at(0);
  ASSERT_NE(s.world().get<MeshRef>(part), nullptr);
  const auto* material = s.world().get<MaterialRef<StandardMaterial>>(part);
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(s.world().resource<AssetStore<StandardMaterial>>()->get(material->handle)->name, "column_paint");
  // The bounds come from the six positions: 0.2 wide, 2 high and flat in z.
  EXPECT_EQ(*s.world().get<Aabb>(part), (Aabb{{-0.1f, 0, 0}, {0.1f, 2, 0}}));
  const auto* skinned = s.world().get<SkinnedMesh>(part);
  ASSERT_NE(skinned, nullptr);
  // The file lists joints as node indices; here they have become the entities of this very
  // instance, in the skin's order.
  EXPECT_EQ(skinned->joints, (std::vector<Entity>{bone_a, bone_b}));
  EXPECT_EQ(skinned->inverse_bind_matrices[1][3], glm::vec4(0, -1, 0, 1));

  // Joint matrices: the world placement of each joint times its inverse bind matrix.
  const auto matrices = joint_matrices(s.world(), *skinned);
  ASSERT_EQ(matrices.size(), 2u);
  // One unit up from the bone times one unit down from its inverse bind matrix cancel out to the
  // identity.
  EXPECT_EQ(matrices[1], glm::mat4(1.0f));  // bone_b sits where it was bound

  // One player, on the top node; every node below knows it by its name path.
  EXPECT_NE(s.world().get<AnimationPlayer>(root), nullptr);
  EXPECT_EQ(s.world().get<AnimationPlayer>(bone_a), nullptr);
  // The path leaves out the top node's own name, which is why root itself has the id of the empty
  // path.
  const std::string path_b[] = {"bone_a", "bone_b"};
  ASSERT_NE(s.world().get<AnimatedNode>(bone_b), nullptr);
  EXPECT_EQ(s.world().get<AnimatedNode>(bone_b)->id, target_id_from_path(path_b));
  EXPECT_EQ(s.world().get<AnimatedNode>(bone_b)->player, root);
  EXPECT_EQ(s.world().get<AnimatedNode>(root)->id, target_id_from_path({}));

  ASSERT_EQ(spawned.size(), 1u);
  EXPECT_EQ(spawned[0].root, holder);
  EXPECT_EQ(spawned[0].scene, scene);

  // Spawned once only.
  fixture::settle(s.app, 2);
  // Two more settles must not build the tree again, so a single entity called root is left.
  std::size_t roots = 0;
  for (auto [name] : s.world().query<const Name>())
    roots += name.value == "root" ? 1 : 0;
  EXPECT_EQ(roots, 1u);
}

// The generated heroes' layout: the skeleton and the skinned body as two top nodes. Only the skeleton can
// be moved, so only its top node gets a player, the one a search below the model finds.
TEST(GltfScene, ABodyBesideItsSkeletonGetsNoPlayerOfItsOwn) {
  SceneApp s;
  fixture::GltfBuilder split = fixture::skinned_column(false);
  // Node 3, the body, is taken from root's children and listed as a second top node of the scene
  // instead.
  split.doc["nodes"][0]["children"] = nlohmann::json::array({1});
  split.doc["scenes"][0]["nodes"] = nlohmann::json::array({0, 3});
  s.dir.write("split.glb", split.glb());
  s.start();
  const Entity holder =
      s.world().spawn(Transform{}, SceneInstance{s.server().load<Scene>("split.glb#Scene0")});
  fixture::settle(s.app);

  const Entity root = named(s.world(), "root");
  const Entity body = named(s.world(), "body");
  ASSERT_FALSE(body.is_null());
  EXPECT_EQ(s.world().get<Parent>(body)->entity, holder);
  EXPECT_NE(s.world().get<AnimationPlayer>(root), nullptr);
  EXPECT_EQ(s.world().get<AnimationPlayer>(body), nullptr);
  EXPECT_EQ(s.world().get<AnimatedNode>(body), nullptr);
  // Counted over the whole world, so a player on some other node would show as well.
  EXPECT_EQ(s.world().query<const AnimationPlayer>().count(), 1u);
}

// The hero case: the body file has no clips, the clips live in another file with the same node names.
TEST(GltfScene, ClipFromAnotherFileDrivesABodyWithoutClips) {
  SceneApp s;
  s.dir.write("body.glb", fixture::skinned_column(false).glb());
  s.dir.write("anims.glb", fixture::skinned_column(true).glb());
  s.start();
  const auto scene = s.server().load<Scene>("body.glb#Scene0");
  // Clip targets are ids made from name paths, so this clip fits any tree with the same names
  // below its top node.
  const auto bend = s.server().load<AnimationClip>("anims.glb#Animation0");
  s.world().spawn(Transform{}, SceneInstance{scene});
  fixture::settle(s.app);

  const Entity root = named(s.world(), "root");
  const Entity bone_a = named(s.world(), "bone_a");
  ASSERT_NE(s.world().get<AnimationPlayer>(root), nullptr) << "a skinned body gets a player without clips";

  AnimationGraph graph;
  // The returned index is what the player is told to play, and it has a meaning only within this
  // graph. The graph is therefore stored and attached to root before play() is called.
  const AnimationNodeIndex node = graph.add_clip(bend, 1.0f);
  const auto graph_handle = s.world().resource_mut<AssetStore<AnimationGraph>>()->add(graph);
  s.world().insert(root, AnimationGraphRef{graph_handle});
  s.world().get_mut<AnimationPlayer>(root)->play(node);
  // Paused so that the update below does not move the time on from 0.5, which would make the
  // expected angle depend on the frame length.
  s.world().get_mut<AnimationPlayer>(root)->pause_all();
  s.world().get_mut<AnimationPlayer>(root)->seek_all(0.5f);
  s.app.update();

  const glm::quat expected = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
  const glm::quat got = s.world().get<Transform>(bone_a)->rotation;
  // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1.
  EXPECT_NEAR(std::abs(glm::dot(got, expected)), 1.0f, 1e-5f);
  // The child follows through the propagation that runs after the animation step.
  const glm::vec3 tip = translation_of(*s.world().get<WorldTransform>(named(s.world(), "bone_b")));
  // bone_b sits at (0, 1, 0) below bone_a. Turned 45 degrees about z that becomes (-sin 45, cos
  // 45), about (-0.707, 0.707).
  EXPECT_NEAR(tip.x, -std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(tip.y, std::sqrt(0.5f), 1e-5f);
}

// Once every instance is spawned nothing waits, yet an instance that comes later, or whose mark is taken
// away with its tree, is spawned on the next frames.
TEST(GltfScene, AnInstanceSpawnsWhenItComesLateOrLosesItsMark) {
  SceneApp s;
  s.dir.write("column.glb", fixture::skinned_column(false).glb());
  s.start();
  const auto scene = s.server().load<Scene>("column.glb#Scene0");
  const Entity first = s.world().spawn(Transform{}, SceneInstance{scene});
  fixture::settle(s.app);
  ASSERT_TRUE(s.world().has<SceneInstanceReady>(first));

  const Entity late = s.world().spawn(Transform{}, SceneInstance{scene});
  fixture::settle(s.app);
  EXPECT_TRUE(s.world().has<SceneInstanceReady>(late));
  ASSERT_NE(s.world().get<Children>(late), nullptr);

  // Walks a copy of the list, because despawning a child may change the Children component it came
  // from.
  for (const Entity child : std::vector<Entity>(s.world().get<Children>(first)->entities))
    despawn_recursive(s.world(), child);
  s.world().remove<SceneInstanceReady>(first);
  fixture::settle(s.app);
  EXPECT_TRUE(s.world().has<SceneInstanceReady>(first));
  const Children* again = s.world().get<Children>(first);
  ASSERT_NE(again, nullptr);
  // Equal to the untouched instance: the tree was rebuilt whole and once, with no leftover or
  // doubled children.
  EXPECT_EQ(again->entities.size(), s.world().get<Children>(late)->entities.size());
}

// No file is written, so the load fails while an instance is already waiting for it. The holder
// stays without children, and the waiting must not repeat the warning.
TEST(GltfScene, AnInstanceOfAFailedSceneNeverSpawns) {
  SceneApp s;
  s.start();
  fixture::WarningLog log;
  const auto scene = s.server().load<Scene>("absent.glb#Scene0");
  const Entity holder = s.world().spawn(Transform{}, SceneInstance{scene});
  fixture::settle(s.app);
  EXPECT_EQ(s.server().load_state(scene), LoadState::Failed);
  EXPECT_EQ(s.world().get<Children>(holder), nullptr);
  EXPECT_EQ(log.count_containing("absent.glb"), 1u);
}

}  // namespace
