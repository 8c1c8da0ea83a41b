/*
 * Checks what a click in the world picks and what follows from it. A test builds a fresh
 * PickWorld, points the camera straight down, spawns entities by their RenderTarget and runs a
 * frame with a scripted click. pick_system then leaves its answer in PickResult, CurrentTarget and
 * SelectedHouse and sends any SetTarget over the loopback connection, where sent() reads it. Since
 * sent() returns what arrived since its last call, a test compares the whole list in one go.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "world_pick_fixture.hpp"

namespace client {
namespace {

using engine::MouseButton;
using shared::TargetType;
using Sent = std::vector<shared::ClientMessage>;

// Open water south of the spawn: no tree or boulder within reach of the pointer there.
constexpr glm::vec2 OPEN_WATER{150.25f, 509.75f};
// A tree with no other prop beside it, 11 tiles west of the spawn; and one 31 tiles east of it.
constexpr shared::TileCoord LONE_TREE{147, 494};
// Its centre is 31 to the east and 8 to the north of where spawn_player puts the character.
constexpr shared::TileCoord FAR_TREE{189, 491};
constexpr float CAMERA_HEIGHT = 10.0f;

// `dx` shifts along world x, which the downward camera shows as a sideways shift on screen.
glm::vec3 on_water(float dx = 0.0f) {
  return {OPEN_WATER.x + dx, 0.0f, OPEN_WATER.y};
}
// Tiles are one unit wide and named by their low corner, so tile (147, 494) has its centre at
// (147.5, 494.5).
glm::vec2 tile_centre(shared::TileCoord tile) {
  return {static_cast<float>(tile.x) + 0.5f, static_cast<float>(tile.y) + 0.5f};
}
shared::HouseSnapshot house_at(int32_t tx, int32_t ty, shared::HouseKind kind = shared::HouseKind::House) {
  shared::HouseSnapshot house;
  house.tx = tx;
  house.ty = ty;
  house.kind = kind;
  return house;
}
shared::ClientMessage set_target(TargetType type, std::string id, bool attack) {
  return shared::client_message::SetTarget{type, std::move(id), attack};
}
// Where the pick looks for an entity: at PICK_ENTITY_HEIGHT over the target's x and z. The
// target's own y plays no part.
glm::vec2 entity_point(PickWorld& world, glm::vec3 target) {
  return world.shows_at({target.x, PICK_ENTITY_HEIGHT, target.z});
}

// A mob stands right under the pointer and a house is already selected, so a click that got
// through would show up in the pick, the target, the selection or the messages.
TEST(Pick, ClicksTheWorldMustNotSeeChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(PickWorld&)> setup;
  };
  const Case cases[] = {
      {"over the HUD", [](PickWorld& w) { w.get<UiHovered>().value = true; }},
      {"while placing", [](PickWorld& w) { w.get<PlacingDeed>().active = true; }},
      {"in the character view", [](PickWorld& w) { w.get<CharView>().active = true; }},
      {"pointer outside", [](PickWorld& w) { w.script().cursor_leave(); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PickWorld world;
    world.look_down_at(OPEN_WATER, CAMERA_HEIGHT);
    world.spawn(EntityId{EntityId::Mob{7}}, on_water());
    world.get<SelectedHouse>().tile = shared::TileCoord{1, 2};
    // Runs after the shared setup and before the frame, so the state it sets is what the click
    // meets.
    test.setup(world);
    // frame_at() would move the pointer back into the window, so this case clicks without it.
    if (std::string(test.name) == "pointer outside") {
      world.script().click(MouseButton::Right).next_frame();
      world.app.update();
    } else {
      world.frame_at(entity_point(world, on_water()), MouseButton::Right);
    }
    EXPECT_FALSE(world.get<PickResult>().picked.has_value());
    // An ignored click is no miss either: `missed` stands for a click the world did see.
    EXPECT_FALSE(world.get<PickResult>().missed);
    EXPECT_EQ(world.get<SelectedHouse>().tile, (shared::TileCoord{1, 2}));
    EXPECT_EQ(world.get<CurrentTarget>().target_type, TargetType::None);
    EXPECT_EQ(world.sent(), Sent{});
  }
}

TEST(Pick, EmptyGroundMissesClearsTheHouseAndKeepsTheTarget) {
  PickWorld world;
  // Trees are candidates just when the own character is there, so this miss also covers the search
  // for nodes.
  world.spawn_player();
  world.look_down_at(OPEN_WATER, CAMERA_HEIGHT);
  world.get<CurrentTarget>() = CurrentTarget{"7", TargetType::Mob};
  world.get<SelectedHouse>().tile = shared::TileCoord{1, 2};
  // The middle of the viewport, which the camera's axis crosses at OPEN_WATER.
  world.frame_at(PICK_LOGICAL_SIZE / 2.0f, MouseButton::Left);
  EXPECT_TRUE(world.get<PickResult>().missed);
  EXPECT_FALSE(world.get<PickResult>().picked.has_value());
  EXPECT_FALSE(world.get<SelectedHouse>().tile.has_value());
  // Clicking the ground deselects a house but does not drop a target.
  EXPECT_EQ(world.get<CurrentTarget>().target_id, "7");
  EXPECT_EQ(world.sent(), Sent{});
  // The result speaks of one frame only.
  world.frame();
  EXPECT_FALSE(world.get<PickResult>().missed);
}

TEST(Pick, ClickedActorsBecomeTheTargetWithAnAttackOnlyForARightClickedMob) {
  struct Case {
    EntityId id;
    MouseButton button;
    TargetType type;
    std::string target;
    bool attack;
  };
  const std::string own_key = PickWorld::own_key();
  // The attack flag needs both a mob and the right button: the same mob clicked with the left is
  // merely targeted, and a right-clicked NPC or corpse is not attacked. The own character can be
  // targeted like any other player.
  const Case cases[] = {
      {{EntityId::Mob{7}}, MouseButton::Right, TargetType::Mob, "7", true},
      {{EntityId::Npc{"smith"}}, MouseButton::Right, TargetType::Npc, "smith", false},
      {{EntityId::Mob{7}}, MouseButton::Left, TargetType::Mob, "7", false},
      {{EntityId::Corpse{3}}, MouseButton::Right, TargetType::Corpse, "3", false},
      {{EntityId::Player{own_key}}, MouseButton::Left, TargetType::Player, own_key, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.target);
    PickWorld world;
    world.look_down_at(OPEN_WATER, CAMERA_HEIGHT);
    // Drawn far from where it is heading, as an actor still easing there is: the pick goes by the target.
    const engine::Entity actor = world.spawn(test.id, on_water(1.0f));
    world.app.world().insert(actor, engine::from_translation(on_water(-3.0f)));
    world.get<SelectedHouse>().tile = shared::TileCoord{1, 2};
    world.frame_at(entity_point(world, on_water(1.0f)), test.button);
    const PickResult& result = world.get<PickResult>();
    EXPECT_EQ(result.picked, test.id);
    // The position is the target's x and z, (151.25, 509.75), and not where the actor is drawn.
    EXPECT_EQ(result.pos, (glm::vec2{OPEN_WATER.x + 1.0f, OPEN_WATER.y}));
    EXPECT_FALSE(result.missed);
    EXPECT_EQ(world.get<CurrentTarget>().target_id, test.target);
    EXPECT_EQ(world.get<CurrentTarget>().target_type, test.type);
    EXPECT_FALSE(world.get<SelectedHouse>().tile.has_value());
    EXPECT_EQ(world.sent(), Sent{set_target(test.type, test.target, test.attack)});
  }
}

TEST(Pick, ACandidateMustBeStrictlyUnder48LogicalPixelsAway) {
  // frame_at() doubles the logical point for the window's scale factor, so the 48.0 case lies 96
  // physical pixels away. A limit applied to physical pixels would fail the 47.9 case.
  for (const float away : {47.9f, 48.0f}) {
    SCOPED_TRACE(away);
    PickWorld world;
    world.look_down_at(OPEN_WATER, CAMERA_HEIGHT);
    world.spawn(EntityId{EntityId::Mob{7}}, on_water());
    const glm::vec2 at = entity_point(world, on_water());
    // In this range, at + 48 and the way back to the pointer are exact in single precision.
    ASSERT_GE(at.x, 256.0f);
    ASSERT_LT(at.x + away, 512.0f);
    world.frame_at(at + glm::vec2{away, 0.0f}, MouseButton::Left);
    EXPECT_EQ(world.get<PickResult>().picked.has_value(), away < 48.0f);
  }
}

TEST(Pick, OnATieTheFirstFoundWinsAndEntitiesComeBeforeTiles) {
  PickWorld world;
  world.spawn_player();
  const glm::vec2 tree = tile_centre(LONE_TREE);
  // Straight above the tree, so that a figure standing on it and the tree show on the very same pixel.
  world.look_down_at(tree, CAMERA_HEIGHT);
  const glm::vec3 on_tree{tree.x, 0.0f, tree.y};
  // Spawn order decides the tie: Mob 1 has to come before Mob 2.
  world.spawn(EntityId{EntityId::Mob{1}}, on_tree);
  world.spawn(EntityId{EntityId::Mob{2}}, on_tree);
  // The tie depends on both heights projecting to one pixel, which holds on the camera's axis.
  ASSERT_EQ(entity_point(world, on_tree), world.shows_at({tree.x, PICK_NODE_HEIGHT, tree.y}));
  // Off the shared point by about 11.2 pixels, so the three candidates tie at a distance other
  // than zero.
  world.frame_at(entity_point(world, on_tree) + glm::vec2{10.0f, 5.0f}, MouseButton::Left);
  EXPECT_EQ(world.get<PickResult>().picked, (EntityId{EntityId::Mob{1}}));
}

TEST(Pick, TreesNearTheCharacterAreNodesUnlessFarDepletedOrByAHouse) {
  struct Case {
    const char* name;
    shared::TileCoord tree;
    std::function<void(PickWorld&)> setup;
    bool picked;
  };
  const Case cases[] = {
      {"near", LONE_TREE, [](PickWorld&) {}, true},
      {"30 tiles away", FAR_TREE, [](PickWorld&) {}, false},
      {"depleted", LONE_TREE, [](PickWorld& w) { w.get<DepletedNodes>().tiles.insert(LONE_TREE); }, false},
      // A house whose ring takes in the tree's tile.
      {"beside a house", LONE_TREE,
       [](PickWorld& w) {
         // One tile diagonally from the tree, so the house does not stand on the tree's own tile.
         w.get<WorldState>().snapshot.houses.push_back(house_at(LONE_TREE.x + 1, LONE_TREE.y + 1));
       },
       false},
      {"without the own character", LONE_TREE, [](PickWorld&) {}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    PickWorld world;
    // Whether a node is near is judged from the own character, so without one no tree can be
    // picked.
    if (std::string(test.name) != "without the own character") world.spawn_player();
    test.setup(world);
    const glm::vec2 centre = tile_centre(test.tree);
    world.look_down_at(centre, CAMERA_HEIGHT);
    world.frame_at(world.shows_at({centre.x, PICK_NODE_HEIGHT, centre.y}), MouseButton::Right);
    const PickResult& result = world.get<PickResult>();
    // A tree that is ruled out is no candidate at all, so the click counts as a miss.
    EXPECT_EQ(result.missed, !test.picked);
    if (!test.picked) {
      EXPECT_EQ(world.sent(), Sent{});
      continue;
    }
    EXPECT_EQ(result.picked, (EntityId{EntityId::Node{test.tree.x, test.tree.y}}));
    EXPECT_EQ(result.pos, centre);
    // A node's id on the wire is its tile as "x,y". The literal is enough because LONE_TREE is the
    // one tree picked here.
    EXPECT_EQ(world.get<CurrentTarget>().target_id, "147,494");
    EXPECT_EQ(world.get<CurrentTarget>().target_type, TargetType::Node);
    EXPECT_EQ(world.sent(), Sent{set_target(TargetType::Node, "147,494", false)});
  }
}

TEST(Pick, AHouseIsSelectedAndTheTradeChestClearsTheSelection) {
  PickWorld world;
  world.look_down_at(OPEN_WATER, CAMERA_HEIGHT);
  world.get<CurrentTarget>() = CurrentTarget{"7", TargetType::Mob};
  // The tile in the id is nowhere near where the house is shown, so the selection must come from
  // the id.
  world.spawn(EntityId{EntityId::House{40, 50}}, on_water(-2.0f));
  world.spawn(EntityId{EntityId::TradeChest{}}, on_water(2.0f));

  world.frame_at(entity_point(world, on_water(-2.0f)), MouseButton::Left);
  EXPECT_EQ(world.get<SelectedHouse>().tile, (shared::TileCoord{40, 50}));
  EXPECT_EQ(world.get<PickResult>().picked, (EntityId{EntityId::House{40, 50}}));

  // The house from the first click is still selected here, so the chest has something to clear.
  world.frame_at(entity_point(world, on_water(2.0f)), MouseButton::Left);
  EXPECT_FALSE(world.get<SelectedHouse>().tile.has_value());
  EXPECT_EQ(world.get<PickResult>().picked, (EntityId{EntityId::TradeChest{}}));

  // Neither click touches the combat target or sends anything: selecting a house stays on the
  // client.
  EXPECT_EQ(world.get<CurrentTarget>().target_id, "7");
  EXPECT_EQ(world.sent(), Sent{});
}

}  // namespace
}  // namespace client
