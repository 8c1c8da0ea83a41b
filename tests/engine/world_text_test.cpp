/*
 * Checks the quads produced for text placed in the 3D world. Each test spawns labels with a
 * transform, runs one UI frame and reads the resulting WorldTextDrawList. The first measures
 * direction, plane, centre and width from the quad corners; the second expects no quads at all.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <limits>

#include "engine/transform/transform.hpp"
#include "engine/transform/visibility.hpp"
#include "engine/ui/glyph_atlas.hpp"
#include "engine/ui/world_text.hpp"
#include "tests/engine/ui_fixture.hpp"

namespace engine {
namespace {

using ui_test::UiFixture;

TEST(WorldText, ALineCentredOnTheEntityFacingItsPlusZ) {
  UiFixture ui;
  const glm::vec3 at{2.0f, 3.0f, 4.0f};
  // A quarter turn about Y carries local +X to world -Z, so this label lies in a different plane
  // from the unturned one.
  const glm::mat4 turned =
      glm::rotate(glm::translate(glm::mat4(1.0f), at), glm::radians(90.0f), glm::vec3(0, 1, 0));
  for (const glm::mat4& placement : {glm::translate(glm::mat4(1.0f), at), turned}) {
    ui.world().spawn(WorldText{"Hi", 1.0f, {1, 1, 1, 1}}, WorldTransform{placement});
  }
  ui.frame();
  const WorldTextDrawList& list = *ui.world().resource<WorldTextDrawList>();
  ASSERT_EQ(list.quads.size(), 4u);  // two glyphs a label
  for (std::size_t label = 0; label < 2; ++label) {
    SCOPED_TRACE(label);
    // The first column of a transform is where its local X axis points, which is the reading
    // direction.
    const glm::vec3 along = glm::vec3(label == 0 ? glm::mat4(1.0f)[0] : turned[0]);
    const glm::vec3 up{0, 1, 0};
    glm::vec3 low{1e9f};
    glm::vec3 high{-1e9f};
    // Relies on the labels being drawn in spawn order, two quads each: quads 0 and 1 for the
    // first, 2 and 3 for the second.
    for (std::size_t q = label * 2; q < label * 2 + 2; ++q) {
      const WorldTextQuad& quad = list.quads[q];
      EXPECT_GT(glm::dot(quad.corners[1] - quad.corners[0], along), 0.0f);  // reads along +X
      EXPECT_GT(glm::dot(quad.corners[3] - quad.corners[0], up), 0.0f);     // upright
      for (const glm::vec3& corner : quad.corners) {
        low = glm::min(low, corner);
        high = glm::max(high, corner);
        // In the plane through the entity across its +Z.
        EXPECT_NEAR(glm::dot(corner - at, glm::cross(along, up)), 0.0f, 1e-4f);
      }
    }
    const glm::vec3 centre = (low + high) / 2.0f;
    // The tolerances leave room because glyph shapes need not fill their line evenly around its
    // middle.
    EXPECT_NEAR(glm::dot(centre - at, along), 0.0f, 0.1f);
    EXPECT_NEAR(centre.y, at.y, 0.15f);
    // The turned label reads towards -Z while high - low is never negative, so the product comes
    // out negative without abs.
    EXPECT_NEAR(std::abs(glm::dot(high - low, along)), 0.9f, 0.3f);  // "Hi" is about one size wide
  }
  EXPECT_EQ(list.atlas, ui.world().resource<UiGlyphAtlas>()->atlas.image());
}

TEST(WorldText, NothingForAnEmptyTextAnUnusableSizeOrAHiddenEntity) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each row has a single reason to draw nothing. The last has usable text and size, so only its
  // visibility can suppress it.
  const struct {
    WorldText label;
    bool visible;
  } cases[] = {{{"", 1.0f, {1, 1, 1, 1}}, true},    {{"Hi", nan, {1, 1, 1, 1}}, true},
               {{"Hi", inf, {1, 1, 1, 1}}, true},   {{"Hi", 0.0f, {1, 1, 1, 1}}, true},
               {{"Hi", -1.0f, {1, 1, 1, 1}}, true}, {{"Hi", 1.0f, {1, 1, 1, 1}}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label.text + " " + std::to_string(c.label.size));
    UiFixture ui;
    ui.world().spawn(c.label, WorldTransform{}, EffectiveVisibility{c.visible});
    ui.frame();
    EXPECT_TRUE(ui.world().resource<WorldTextDrawList>()->quads.empty());
  }
}

}  // namespace
}  // namespace engine
