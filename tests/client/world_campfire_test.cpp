/*
 * Checks the shapes and formulas behind the campfire and the trade chest with plain calls and
 * table reads, without an app. An ember's phase runs from 0 to 1 and drives its height, size and
 * opacity together, while the flicker depends on time alone.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "client/world/campfire.hpp"
#include "client/world/chest.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

TEST(Campfire, FlameMeshIsAConeOf84VerticesClosedAtTheTip) {
  const engine::Mesh flame = flame_mesh(0.34f, 1.15f);
  ASSERT_EQ(flame.positions.size(), 84u);
  // Seven rings of 12 vertices make 84. The six bands between them have 12 segments of two
  // triangles, so 6 * 12 * 6 = 432 indices. Vertices 72 to 83 are the top ring, drawn together
  // into the tip.
  EXPECT_EQ(flame.index_count(), 432u);
  EXPECT_EQ(flame.uv0.size(), 84u);
  for (std::size_t i = 72; i < 84; ++i) {
    EXPECT_NEAR(flame.positions[i].x, 0.0f, 1e-6f);
    EXPECT_NEAR(flame.positions[i].z, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(flame.positions[i].y, 1.15f);
  }
  EXPECT_FLOAT_EQ(flame.positions[0].x, 0.34f);  // base ring, segment 0
  // Vertex 3 of 12 is a quarter turn round the ring. The normal is not of unit length, as 0.4 is
  // added to a full horizontal part.
  EXPECT_EQ(flame.normals[3], glm::vec3(std::cos(0.5f * 3.14159265f), 0.4f, std::sin(0.5f * 3.14159265f)));
  // The last band closes onto the first segment: (a, b, a') with b wrapping to 60.
  EXPECT_EQ(flame.index_at(5 * 72 + 11 * 6 + 1), 60u);
}

TEST(Campfire, EmbersRiseWrapAndFade) {
  EXPECT_NEAR(ember_phase_after(0.5f, 0.1f), 0.54f, 1e-6f);
  // The phase grows by 0.4 a second: 0.99 + 0.05 * 0.4 = 1.01, which wraps to 0.01.
  EXPECT_NEAR(ember_phase_after(0.99f, 0.05f), 0.01f, 1e-6f);
  EXPECT_LE(ember_phase_after(0.99f, 2.5f), 1.0f);

  const float gy = shared::ground_height(CAMPFIRE_X, CAMPFIRE_Z);
  // At phase 0 neither the time nor the ember's second value shifts it off the fire's centre.
  const engine::Transform start = ember_transform(Ember{0.0f, 7.2f}, 3.0f, gy);
  EXPECT_EQ(start.translation, glm::vec3(CAMPFIRE_X, gy + 0.35f, CAMPFIRE_Z));
  EXPECT_EQ(start.scale, glm::vec3(1.0f));
  const engine::Transform top = ember_transform(Ember{1.0f, 0.0f}, 0.0f, gy);
  EXPECT_NEAR(top.translation.y - gy, 2.05f, 1e-5f);
  EXPECT_NEAR(top.scale.x, 0.3f, 1e-6f);

  EXPECT_EQ(ember_colour(0.0f), glm::vec4(1.0f, 0.8f, 0.1f, 0.9f));
  EXPECT_EQ(EMBER_SPAWN_COLOUR, glm::vec4(1.0f, 0.5f, 0.1f, 0.9f));
  // Spawned deeper orange than the first frame's colour, which the fade then takes over.
  const engine::StandardMaterial spawned = ember_material();
  EXPECT_EQ(spawned.base_color, engine::linear_from_srgb(EMBER_SPAWN_COLOUR));
  EXPECT_EQ(spawned.alpha_mode, engine::AlphaMode::Blend);
  EXPECT_TRUE(spawned.unlit);
  // Opacity falls in a straight line with the phase: 0.9 * (1 - 0.99) = 0.009.
  EXPECT_NEAR(ember_colour(0.99f).a, 0.009f, 1e-6f);
}

TEST(Campfire, FlickerStaysBetweenThreeQuartersAndFullIntensity) {
  for (float t = 0.0f; t < 10.0f; t += 0.013f) {
    const float intensity = fire_flicker(t);
    EXPECT_GE(intensity, 0.76f * FIRE_LIGHT_INTENSITY - 1.0f);
    EXPECT_LE(intensity, FIRE_LIGHT_INTENSITY + 1.0f);
  }
  // Time 0 lies midway between the bounds of 0.76 and 1.0.
  EXPECT_FLOAT_EQ(fire_flicker(0.0f), 0.88f * FIRE_LIGHT_INTENSITY);
}

TEST(TradeChest, RestsOnTheGroundWithTheLockInFront) {
  float lowest = 1.0f;
  for (const ChestPiece& piece : CHEST_PIECES)
    lowest = std::min(lowest, piece.centre.y - piece.size.y / 2);
  EXPECT_NEAR(lowest, 0.0f, 1e-6f);
  // Pieces are picked by position, so reordering CHEST_PIECES breaks these checks. The lock spans
  // z from 0.25 to 0.31, its back flush with the body's front.
  const ChestPiece& body = CHEST_PIECES[4];
  const ChestPiece& lock = CHEST_PIECES[10];
  EXPECT_NEAR(body.centre.z + body.size.z / 2, 0.25f, 1e-6f);
  EXPECT_NEAR(lock.centre.z + lock.size.z / 2, 0.31f, 1e-6f);
  EXPECT_NEAR(lock.centre.z - lock.size.z / 2, 0.25f, 1e-6f);
  const ChestPiece& band = CHEST_PIECES[8];
  EXPECT_NEAR(band.size.z / 2 - body.size.z / 2, 0.02f, 1e-6f);
}

}  // namespace
}  // namespace client
