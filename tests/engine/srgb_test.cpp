/*
 * Converts linear values to sRGB, compares them with fixed expectations, then inverts in both
 * directions, with alpha expected to pass through unchanged.
 */
#include <gtest/gtest.h>

#include "engine/scene/material.hpp"

namespace engine {
namespace {

TEST(Srgb, FromLinearAtTheKneeAndBeyondOneWithRoundTrips) {
  // At the knee the linear segment gives 0.0031308 * 12.92, about 0.04045; the 4.0 case shows that
  // values above one are not clamped.
  const struct {
    float linear;
    float srgb;
  } cases[] = {
      {0.0f, 0.0f}, {0.0031308f, 0.0031308f * 12.92f}, {0.5f, 0.735357f}, {1.0f, 1.0f}, {4.0f, 1.824796f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linear);
    const glm::vec4 srgb = srgb_from_linear({c.linear, c.linear, c.linear, 0.25f});
    EXPECT_NEAR(srgb.r, c.srgb, 1e-5f);
    EXPECT_EQ(srgb.r, srgb.g);
    EXPECT_EQ(srgb.r, srgb.b);
    EXPECT_EQ(srgb.a, 0.25f);
    EXPECT_NEAR(linear_from_srgb(srgb).r, c.linear, 1e-6f);
    EXPECT_NEAR(srgb_from_linear(linear_from_srgb({c.linear, 0, 0, 1})).r, c.linear, 1e-6f);
  }
}

}  // namespace
}  // namespace engine
