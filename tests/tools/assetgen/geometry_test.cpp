// The shape builders of the generator: every facet of every convex shape faces outwards, with its normal
// along its winding, so that back-face culling keeps the outside and the light falls on it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "tools/assetgen/geometry.hpp"

namespace {

using namespace assetgen;

// The name labels failures through SCOPED_TRACE, as all shapes share the same checks.
struct Case {
  std::string name;
  Shape shape;
};

TEST(AssetgenGeometry, EveryFacetOfAConvexShapeFacesOutwards) {
  // The last case scales x by -1, which reverses the winding of every triangle, so it passes only
  // if the order is turned back.
  const std::vector<Case> cases = {
      {"box", box({0.3f, 0.5f, 0.2f})},
      {"prism", prism(6, 0.3f, 0.2f, 1.0f)},
      {"prism pointed at the top", cone(8, 0.4f, 0.7f)},
      {"prism pointed at the bottom", prism(5, 0.0f, 0.3f, 0.6f)},
      {"ball", ball(4, 8, {0.3f, 0.4f, 0.2f})},
      {"frustum widening upwards", frustum({0.1f, 0.05f}, {0.2f, 0.15f}, 0.4f)},
      {"frustum narrowing upwards", frustum({0.24f, 0.17f}, {0.16f, 0.11f}, 0.8f)},
      {"limb hanging down", limb({0, 1, 0}, {0.1f, 0.2f, 0.05f}, 0.06f, 0.04f)},
      {"placed frustum",
       place(frustum({0.2f, 0.1f}, {0.15f, 0.1f}, 0.3f), pose({1, 2, 3}, {0.3f, 1.0f, -0.5f}))},
      {"mirrored box", place(box({0.3f, 0.2f, 0.1f}), pose({0, 0, 0}, {}, {-1.0f, 1.0f, 1.0f}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Shape& shape = c.shape;
    ASSERT_FALSE(shape.indices.empty());
    // The average of the vertices lies inside a convex shape, so the direction from it to the
    // middle of a facet points outwards. This would not hold for a hollow or concave shape, so
    // none may be added here.
    glm::vec3 centre{0.0f};
    for (const Vertex& v : shape.vertices)
      centre += v.position;
    centre /= static_cast<float>(shape.vertices.size());
    int inwards = 0;
    int against_normal = 0;
    for (std::size_t i = 0; i + 2 < shape.indices.size(); i += 3) {
      const Vertex& a = shape.vertices[shape.indices[i]];
      const Vertex& b = shape.vertices[shape.indices[i + 1]];
      const Vertex& d = shape.vertices[shape.indices[i + 2]];
      // For a = (0,0,0), b = (1,0,0) and d = (0,1,0) this gives (0,0,1): counter-clockwise corners
      // face the viewer.
      const glm::vec3 winding = glm::cross(b.position - a.position, d.position - a.position);
      const glm::vec3 middle = (a.position + b.position + d.position) / 3.0f;
      // Zero counts as a failure, so a triangle without area is caught as well.
      inwards += glm::dot(winding, middle - centre) <= 0.0f ? 1 : 0;
      against_normal += glm::dot(winding, a.normal + b.normal + d.normal) <= 0.0f ? 1 : 0;
    }
    EXPECT_EQ(inwards, 0) << "of " << shape.indices.size() / 3 << " triangles";
    EXPECT_EQ(against_normal, 0) << "of " << shape.indices.size() / 3 << " triangles";
  }
}

}  // namespace
