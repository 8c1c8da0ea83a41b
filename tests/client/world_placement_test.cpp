/*
 * Checks the placing of a house from a deed, from the ghost that follows the pointer to the
 * request sent or the cancel. placement_spot is tested on its own with plain numbers; the rest
 * goes through Placing, which adds a start step and ghost lookups to PickWorld. start() must come
 * first: it fills PlacingDeed and runs the frame in which the ghost and the hint are spawned.
 * Later frames move, recolour, turn or remove them, and PlacingDeed holds their entities as long
 * as placing lasts.
 */
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "shared/map.hpp"
#include "world_pick_fixture.hpp"

namespace client {
namespace {

using engine::KeyCode;
using engine::MouseButton;
using shared::HouseFacing;
using shared::HouseKind;
using Sent = std::vector<shared::ClientMessage>;

// A free spot for a House beside the path west of the spawn: its footprint starts at (154, 498).
constexpr glm::vec2 FREE_SPOT_CENTRE{155.0f, 499.5f};
// Not a place to build, so the ghost is red here; used as well where the colour does not matter.
constexpr glm::vec2 OVER_WATER{160.0f, 509.0f};

shared::ClientMessage place(int32_t tx, int32_t ty, HouseKind kind, HouseFacing facing) {
  return shared::client_message::PlaceHouse{tx, ty, kind, facing};
}

// The first tile is the hit less half the size, rounded: 10.3 - 1 = 9.3 gives 9 and 20.9 - 1.5 =
// 19.4 gives 19. Half the size is then added back for the centre, (10, 20.5).
TEST(Placement, TheFootprintIsCentredOnTheHitInWholeTiles) {
  constexpr float BIG = 1e12f;
  constexpr int32_t MAX = std::numeric_limits<int32_t>::max();
  constexpr int32_t MIN = std::numeric_limits<int32_t>::min();
  struct Case {
    glm::vec2 hit;
    int32_t w, d;
    PlacementSpot spot;
  };
  // The last row is beyond the range of int32: the tile is clamped to the limits, and its centre
  // is taken in floating point, where adding half the size cannot overflow.
  const Case cases[] = {
      {{10.3f, 20.9f}, 2, 3, {9, 19, {10.0f, 20.5f}}},
      {{0.5f, 0.0f}, 2, 3, {-1, -2, {0.0f, -0.5f}}},  // -0.5 and -1.5 round away from zero
      {{0.5f, 2.5f}, 3, 2, {-1, 2, {0.5f, 3.0f}}},
      {{BIG, -BIG}, 7, 4, {MAX, MIN, {static_cast<float>(MAX) + 3.5f, static_cast<float>(MIN) + 2.0f}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.hit.x);
    EXPECT_EQ(placement_spot(test.hit, test.w, test.d), test.spot);
  }
  // NaN has no nearest tile, and converting it to an integer is undefined in C++, so the result
  // has to be a definite 0.
  EXPECT_EQ(placement_spot({std::nanf(""), 1.5f}, 2, 3).tx, 0);
}

struct Placing : PickWorld {
  // Placing a deed of `kind` as its right click in the inventory starts it, the pointer at `ground`.
  void start(HouseKind kind, glm::vec2 ground) {
    // The camera must be in place before the frame runs, since the ghost is put where the
    // pointer's ray meets the ground.
    look_down_at(ground, 20.0f);
    PlacingDeed& deed = get<PlacingDeed>();
    deed.kind = kind;
    deed.active = true;
    // The right click sent below would otherwise cancel the placing in the very frame that starts
    // it.
    deed.skip_click = true;
    deed.rotated = false;
    frame_at(pointer(), MouseButton::Right);
  }
  glm::vec2 pointer() { return PICK_LOGICAL_SIZE / 2.0f; }
  const PlacingDeed& deed() { return get<PlacingDeed>(); }
  // Null when there is no ghost or when it lacks the component, so a test can assert on it before
  // reading. The pointer is fetched anew after each frame, as R replaces the ghost.
  template <class C>
  const C* ghost_part() {
    return deed().ghost ? app.world().get<C>(*deed().ghost) : nullptr;
  }
  // The door block is the ghost's first child. A ghost must exist when this is called.
  engine::Entity door() { return app.world().get<engine::Children>(*deed().ghost)->entities.at(0); }
  engine::Handle<engine::StandardMaterial> material_of(engine::Entity e) {
    return app.world().get<engine::MaterialRef<engine::StandardMaterial>>(e)->handle;
  }
  // False for an entity that was never there, so a ghost that failed to spawn does not pass for
  // one that was removed.
  bool gone(std::optional<engine::Entity> e) { return e && !app.world().alive(*e); }
};

TEST(Placement, TheGhostIsGreenOnlyOnAFreeSpotWithinReach) {
  struct Case {
    const char* name;
    std::optional<float> player_x;
    bool green;
  };
  // The player stands level with the spot in z, so the offset in x is the whole distance: from x =
  // 145 to 155 is 10.0 and still within reach, from 144.5 it is 10.5 and too far.
  const Case cases[] = {
      {"10.0 away", FREE_SPOT_CENTRE.x - 10.0f, true},
      {"10.5 away", FREE_SPOT_CENTRE.x - 10.5f, false},
      {"no own character", std::nullopt, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Placing world;
    if (test.player_x) world.spawn_player({*test.player_x, 0.5f, FREE_SPOT_CENTRE.y});
    world.start(HouseKind::House, FREE_SPOT_CENTRE);
    ASSERT_TRUE(world.deed().active);
    const auto* transform = world.ghost_part<engine::Transform>();
    ASSERT_NE(transform, nullptr);
    EXPECT_NEAR(transform->translation.x, FREE_SPOT_CENTRE.x, 1e-4f);
    EXPECT_NEAR(transform->translation.z, FREE_SPOT_CENTRE.y, 1e-4f);
    // The ghost floats 0.15 above the ground at the centre of its footprint.
    EXPECT_NEAR(transform->translation.y, shared::ground_height(155.0f, 499.5f) + 0.15f, 1e-5f);
    const auto wanted = test.green ? world.assets().ghost_valid : world.assets().ghost_invalid;
    EXPECT_EQ(world.material_of(*world.deed().ghost), wanted);
    // The door has a material of its own, which must change along with the body's.
    EXPECT_EQ(world.material_of(world.door()), wanted);
    // A click sends the request whatever the colour: the server decides.
    const auto ghost = world.deed().ghost;
    const auto hint = world.deed().hint;
    world.frame_at(world.pointer(), MouseButton::Left);
    // 155 - 1 = 154 and 499.5 - 1.5 = 498 give the tile; an unturned house faces south.
    EXPECT_EQ(world.sent(), Sent{place(154, 498, HouseKind::House, HouseFacing::South)});
    EXPECT_FALSE(world.deed().active);
    EXPECT_FALSE(world.deed().ghost || world.deed().hint);
    EXPECT_TRUE(world.gone(ghost));
    EXPECT_TRUE(world.gone(hint));
  }
}

TEST(Placement, MovingOntoWaterTurnsTheSameGhostRed) {
  Placing world;
  // Within reach of both spots, about 5.5 from the free one and under 7 from the water, so the red
  // below comes from the ground and not from the distance.
  world.spawn_player({155.0f, 0.5f, 505.0f});
  world.start(HouseKind::House, FREE_SPOT_CENTRE);
  const auto ghost = world.deed().ghost;
  EXPECT_EQ(world.material_of(*ghost), world.assets().ghost_valid);
  world.look_down_at(OVER_WATER, 20.0f);
  world.frame_at(world.pointer());
  // Moving reuses the entity; it is not spawned again.
  EXPECT_EQ(world.deed().ghost, ghost);
  EXPECT_EQ(world.material_of(*ghost), world.assets().ghost_invalid);
  EXPECT_EQ(world.material_of(world.door()), world.assets().ghost_invalid);
  EXPECT_NEAR(world.ghost_part<engine::Transform>()->translation.x, OVER_WATER.x, 1e-4f);
  // A pointer whose ray never comes down to the ground leaves the ghost where it was.
  world.look_up_from(OVER_WATER);
  world.frame_at(world.pointer());
  EXPECT_NEAR(world.ghost_part<engine::Transform>()->translation.x, OVER_WATER.x, 1e-4f);
  EXPECT_TRUE(world.deed().active);
}

TEST(Placement, RTurnsTheGhostAQuarterAndBackAndAnEastFacingIsSent) {
  Placing world;
  // Off the halves, so that both orientations round clear of a tile border.
  world.start(HouseKind::House, {155.2f, 499.3f});
  const auto first = world.deed().ghost;
  // tap() leaves the pointer where it was, so the new position comes from the swapped width and
  // depth alone.
  world.tap(KeyCode::R);
  ASSERT_TRUE(world.deed().rotated);
  ASSERT_TRUE(world.deed().ghost.has_value());
  // Turning replaces the ghost with a new entity, so the old one has to be gone.
  EXPECT_NE(world.deed().ghost, first);
  EXPECT_TRUE(world.gone(first));
  // Three by two now: the footprint from (154, 498), its centre at (155.5, 499).
  const auto* turned = world.ghost_part<engine::Transform>();
  EXPECT_NEAR(turned->translation.x, 155.5f, 1e-4f);
  EXPECT_NEAR(turned->translation.z, 499.0f, 1e-4f);
  const glm::quat quarter = glm::angleAxis(std::numbers::pi_v<float> / 2.0f, glm::vec3{0.0f, 1.0f, 0.0f});
  EXPECT_NEAR(glm::dot(turned->rotation, quarter), 1.0f, 1e-6f);
  // The door faces +X after the turn.
  const glm::vec3 door_local = world.app.world().get<engine::Transform>(world.door())->translation;
  // The door is at z = 1.5 - 0.35 = 1.15 before the turn, and a quarter turn about +Y carries +Z
  // onto +X, giving x = 1.15.
  EXPECT_GT((turned->rotation * door_local).x, 1.0f);

  world.tap(KeyCode::R);
  EXPECT_FALSE(world.deed().rotated);
  // The second turn goes back to no rotation exactly; it does not add another quarter.
  EXPECT_EQ(world.ghost_part<engine::Transform>()->rotation, (glm::quat{1.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_NEAR(world.ghost_part<engine::Transform>()->translation.x, 155.0f, 1e-4f);
  EXPECT_NEAR(world.ghost_part<engine::Transform>()->translation.z, 499.5f, 1e-4f);

  world.tap(KeyCode::R);
  world.frame_at(world.pointer(), MouseButton::Left);
  EXPECT_EQ(world.sent(), Sent{place(154, 498, HouseKind::House, HouseFacing::East)});
}

TEST(Placement, ATavernsDoorBlockSitsOffTheCentreLine) {
  struct Case {
    HouseKind kind;
    glm::vec3 door;
  };
  // The door's z is half the depth less 0.35, just inside the front edge: 1.15 for the house, 2.65
  // for the chapel and 1.65 for the tavern. The tavern's is also shifted 1.5 along x.
  const Case cases[] = {
      {HouseKind::House, {0.0f, 0.11f, 1.5f - 0.35f}},
      {HouseKind::Chapel, {0.0f, 0.11f, 3.0f - 0.35f}},
      {HouseKind::Tavern, {1.5f, 0.11f, 2.0f - 0.35f}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.kind));
    Placing world;
    world.start(test.kind, OVER_WATER);
    const glm::vec3 door = world.app.world().get<engine::Transform>(world.door())->translation;
    EXPECT_NEAR(door.x, test.door.x, 1e-6f);
    EXPECT_NEAR(door.y, test.door.y, 1e-6f);
    EXPECT_NEAR(door.z, test.door.z, 1e-6f);
  }
}

TEST(Placement, TheHintNamesTheControlsAtTheBottomLeft) {
  Placing world;
  world.start(HouseKind::House, OVER_WATER);
  ASSERT_TRUE(world.deed().hint.has_value());
  const auto* text = world.app.world().get<engine::UiText>(*world.deed().hint);
  const auto* node = world.app.world().get<engine::UiNode>(*world.deed().hint);
  // Both components have to be on the one hint entity, as the lines below read through the two
  // pointers.
  ASSERT_TRUE(text && node);
  EXPECT_EQ(text->text, "Left-click: place   R: rotate door   Right-click/Esc: cancel");
  EXPECT_EQ(text->font_size, 15.0f);
  EXPECT_EQ(text->color, (glm::vec4{1.0f, 1.0f, 1.0f, 0.85f}));
  EXPECT_EQ(node->position_type, engine::PositionType::Absolute);
  EXPECT_EQ(node->left, engine::Val::px(14.0f));
  EXPECT_EQ(node->bottom, engine::Val::px(14.0f));
  EXPECT_TRUE(world.app.world().has<GameEntity>(*world.deed().hint));
  EXPECT_TRUE(world.app.world().has<GameEntity>(*world.deed().ghost));
}

TEST(Placement, CancelAndPlaceFollowTheirGuards) {
  struct Case {
    const char* name;
    std::function<void(Placing&)> act;
    bool still_placing;
    bool rotated;
  };
  // Typing blocks Escape and R alike, and hovering the HUD blocks the placing click. In those rows
  // the ghost and the hint must survive; in the first two both must go.
  const Case cases[] = {
      // The right click that started placing is the starting frame's; a later one cancels.
      {"later right click", [](Placing& w) { w.frame_at(w.pointer(), MouseButton::Right); }, false, false},
      {"Escape", [](Placing& w) { w.tap(KeyCode::Escape); }, false, false},
      {"Escape while typing",
       [](Placing& w) {
         w.get<KeyboardCaptured>().value = true;
         w.tap(KeyCode::Escape);
       },
       true, false},
      {"R while typing",
       [](Placing& w) {
         w.get<KeyboardCaptured>().value = true;
         w.tap(KeyCode::R);
       },
       true, false},
      {"left click over the HUD",
       [](Placing& w) {
         w.get<UiHovered>().value = true;
         w.frame_at(w.pointer(), MouseButton::Left);
       },
       true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Placing world;
    world.start(HouseKind::Chapel, OVER_WATER);
    ASSERT_TRUE(world.deed().active);
    // The starting frame has used up the flag, so a right click from here on is a real cancel.
    ASSERT_FALSE(world.deed().skip_click);
    const auto ghost = world.deed().ghost;
    const auto hint = world.deed().hint;
    test.act(world);
    EXPECT_EQ(world.deed().active, test.still_placing);
    EXPECT_EQ(world.deed().rotated, test.rotated);
    EXPECT_EQ(world.gone(ghost), !test.still_placing);
    EXPECT_EQ(world.gone(hint), !test.still_placing);
    EXPECT_EQ(world.deed().ghost.has_value(), test.still_placing);
    // No row may send a request: a cancel tells the server nothing, and a blocked click does not
    // place.
    EXPECT_EQ(world.sent(), Sent{});
  }
}

}  // namespace
}  // namespace client
