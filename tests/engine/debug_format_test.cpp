/*
 * Compares formatted text of entities, vectors, rotations and optionals with the exact strings
 * expected in the log.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>

#include "engine/log/debug_format.hpp"

namespace engine {
namespace {

TEST(DebugFormat, EntitiesVectorsRotationsAndOptionals) {
  // A format spec applies to each component, not to the whole text: `{:>4}` pads 1 and 2
  // separately. An optional prints its bare value, or `None` whatever the spec. The quaternion
  // constructor takes w first but the text puts it last, so (1, 0, 0.5, 0) reads `Quat(0, 0.5, 0,
  // 1)`.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {fmt::format("{}", Entity{7, 2}), "7v2"},
      {fmt::format("{}", std::optional<Entity>(Entity{0, 0})), "0v0"},
      {fmt::format("{}", std::optional<Entity>()), "None"},
      {fmt::format("{}", glm::vec2(0.5f, -1.0f)), "Vec2(0.5, -1)"},
      {fmt::format("{}", glm::vec3(1.0f, 2.5f, -3.0f)), "Vec3(1, 2.5, -3)"},
      {fmt::format("{}", glm::vec4(1, 2, 3, 4)), "Vec4(1, 2, 3, 4)"},
      {fmt::format("{:.2f}", glm::vec3(1.0f, 2.345f, -3.0f)), "Vec3(1.00, 2.35, -3.00)"},
      {fmt::format("{:>4}", glm::vec2(1, 2)), "Vec2(   1,    2)"},
      {fmt::format("{}", glm::quat(1.0f, 0.0f, 0.5f, 0.0f)), "Quat(0, 0.5, 0, 1)"},
      {fmt::format("{:.1f}", std::optional<glm::vec3>(glm::vec3(1, 2, 3))), "Vec3(1.0, 2.0, 3.0)"},
      {fmt::format("{:.1f}", std::optional<glm::vec3>()), "None"},
      {fmt::format("{}", std::optional<glm::quat>()), "None"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace engine
