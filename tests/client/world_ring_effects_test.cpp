/*
 * Checks the plain functions behind the target ring and the combat effects, with no app or world
 * involved. Target ids are parsed from text, colours are chosen by target kind, and the ring and
 * swing meshes are built in code. The time functions take the time left, so their values run from
 * full at the start to nothing at the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string_view>

#include "client/fx/combat_effects.hpp"
#include "client/world/target_ring.hpp"
#include "shared/map.hpp"

namespace client {
namespace {

using shared::TargetType;

TEST(TargetRing, NodeIdsParseStrictly) {
  struct Case {
    std::string_view text;
    std::optional<shared::TileCoord> tile;
  };
  // One leading sign is accepted, spaces are not, and both parts must fit an int32: 2147483648 is
  // one too many, while -2147483648 just fits.
  const Case cases[] = {
      {"12,-3", shared::TileCoord{12, -3}},
      {"+12,+3", shared::TileCoord{12, 3}},
      {"0,0,1", std::nullopt},  // the second part is "0,1"
      {"12", std::nullopt},
      {"a,3", std::nullopt},
      {",3", std::nullopt},
      {"-,3", std::nullopt},
      {"+-1,3", std::nullopt},
      {" 1,3", std::nullopt},
      {"1,3 ", std::nullopt},
      {"2147483648,0", std::nullopt},
      {"-2147483648,2147483647", shared::TileCoord{INT32_MIN, INT32_MAX}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse_node_id(c.text), c.tile) << c.text;
}

TEST(TargetRing, MobIdsAreUnsignedDecimals) {
  EXPECT_EQ(parse_target_u32("17"), 17u);
  EXPECT_EQ(parse_target_u32("+17"), 17u);
  EXPECT_EQ(parse_target_u32("4294967295"), 4294967295u);
  // Any minus sign is refused, even in "-0", and 4294967296 is one above the largest uint32.
  for (const std::string_view bad : {"", "+", "-1", "-0", "4294967296", "1a", "0x1", " 1"}) {
    EXPECT_EQ(parse_target_u32(bad), std::nullopt) << bad;
  }
}

TEST(TargetRing, ColoursByTargetKind) {
  EXPECT_EQ(ring_colour(TargetType::Mob), glm::vec3(1.0f, 0.22f, 0.12f));
  EXPECT_EQ(ring_colour(TargetType::Node), glm::vec3(0.3f, 0.9f, 0.3f));
  EXPECT_EQ(ring_colour(TargetType::Corpse), glm::vec3(1.0f, 0.78f, 0.2f));
  EXPECT_EQ(ring_colour(TargetType::Player), glm::vec3(0.3f, 0.55f, 1.0f));
  EXPECT_EQ(ring_colour(TargetType::Npc), glm::vec3(0.3f, 0.55f, 1.0f));
}

TEST(TargetRing, MeshesFaceUpAndCloseTheirCircle) {
  const engine::Mesh disc = ring_disc_mesh();
  const engine::Mesh rim = ring_rim_mesh();
  // One centre and 49 points on the edge, the last repeating the first to close the circle, give
  // 48 triangles or 144 indices. The rim has 49 pairs, so 48 quads of 6 indices make 288.
  EXPECT_EQ(disc.positions.size(), 50u);
  EXPECT_EQ(disc.index_count(), 144u);
  EXPECT_EQ(rim.positions.size(), 98u);
  EXPECT_EQ(rim.index_count(), 288u);
  EXPECT_NEAR(glm::distance(disc.positions[1], disc.positions[49]), 0.0f, 1e-5f);
  for (const engine::Mesh* mesh : {&disc, &rim}) {
    for (std::size_t t = 0; t < mesh->index_count(); t += 3) {
      const glm::vec3 a = mesh->positions[mesh->index_at(t)], b = mesh->positions[mesh->index_at(t + 1)],
                      c = mesh->positions[mesh->index_at(t + 2)];
      // A positive y means the triangle is counter-clockwise seen from above, and so faces up.
      EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
    }
  }
}

TEST(CombatEffects, ArcMeshHas25PairsAndFacesDown) {
  const engine::Mesh arc = swing_arc_mesh();
  // 25 pairs make 50 vertices and 24 quads of 6 indices. Inner and outer points alternate, at
  // radius 0.7 and 1.6.
  EXPECT_EQ(arc.positions.size(), 50u);
  EXPECT_EQ(arc.index_count(), 144u);
  EXPECT_EQ(arc.colors.size(), 50u);
  EXPECT_FLOAT_EQ(glm::length(arc.positions[0]), 0.70000005f);
  EXPECT_FLOAT_EQ(glm::length(arc.positions[1]), 1.6f);
  const glm::vec3 a = arc.positions[0], b = arc.positions[1], c = arc.positions[2];
  EXPECT_LT(glm::cross(b - a, c - a).y, 0.0f);
}

TEST(CombatEffects, SwingFadesAndSweepsThroughTheAttackDirection) {
  // The alpha falls evenly over 0.3 s: with half the time left, 0.55 / 2 = 0.275.
  EXPECT_NEAR(swing_colour(0.3f).a, 0.55f, 1e-6f);
  EXPECT_NEAR(swing_colour(0.15f).a, 0.275f, 1e-6f);
  EXPECT_NEAR(swing_colour(0.0f).a, 0.0f, 1e-6f);
  // Half way the arc's middle (+x in the mesh) points along the attack direction.
  const float yaw = 0.7f;
  // A positive turn about y would carry +x towards -z, so reaching (cos, sin) in x and z takes a
  // turn of -yaw.
  const glm::vec3 middle = swing_rotation(yaw, 0.15f) * glm::vec3(1, 0, 0);
  EXPECT_NEAR(middle.x, std::cos(yaw), 1e-5f);
  EXPECT_NEAR(middle.z, std::sin(yaw), 1e-5f);
}

TEST(CombatEffects, NumbersByEvent) {
  const shared::Vec2 at{100.5f, 200.5f};
  const float ground = shared::ground_height(at.x, at.y);
  // An attack without damage shows no number at all.
  EXPECT_FALSE(
      number_for(FxEvent{FxEvent::Attack{"k", at, at, 0, TargetType::Player, TargetType::Mob}}).has_value());
  // The attacker stands elsewhere, so the anchor proves that the number rises over the target.
  const auto damage =
      number_for(FxEvent{FxEvent::Attack{"k", {0, 0}, at, 7, TargetType::Player, TargetType::Mob}});
  ASSERT_TRUE(damage.has_value());
  EXPECT_EQ(damage->text, "7");
  EXPECT_EQ(damage->font_size, 20.0f);
  EXPECT_EQ(damage->colour, glm::vec4(1.0f));
  EXPECT_EQ(damage->anchor, glm::vec3(at.x, ground + 1.6f, at.y));
  const auto heal = number_for(FxEvent{FxEvent::Heal{at, 12}});
  const auto xp = number_for(FxEvent{FxEvent::Xp{at, 40}});
  ASSERT_TRUE(heal && xp);
  EXPECT_EQ(heal->text, "+12");
  EXPECT_EQ(heal->colour, glm::vec4(0.2f, 0.9f, 0.2f, 1.0f));
  EXPECT_EQ(xp->text, "+40 XP");
  EXPECT_EQ(xp->colour, glm::vec4(0.8f, 0.3f, 1.0f, 1.0f));
  // Experience starts 0.4 higher than a heal, so the two do not begin on top of each other at the
  // same spot.
  EXPECT_NEAR(xp->anchor.y - heal->anchor.y, 0.4f, 1e-5f);
}

TEST(CombatEffects, NumbersRiseAndFadeOverTheirSecond) {
  EXPECT_FLOAT_EQ(number_lift(1.0f), 0.0f);
  EXPECT_FLOAT_EQ(number_lift(0.5f), 0.6f);
  EXPECT_FLOAT_EQ(number_alpha(0.5f), 0.5f);
  // The time left is clamped at 0: the lift stops at 1.2, where -0.2 would otherwise give 1.44.
  EXPECT_FLOAT_EQ(number_lift(-0.2f), 1.2f);
  EXPECT_FLOAT_EQ(number_alpha(0.0f), 0.0f);
}

}  // namespace
}  // namespace client
