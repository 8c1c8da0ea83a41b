// Boxes against the clip volume of a camera at the origin looking down -z (near 1, far 100, 90 degrees):
// seen when any part may be inside, unseen only when wholly outside one plane, wherever the centre is.

#include <gtest/gtest.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "engine/render/frustum.hpp"

namespace engine {
namespace {

TEST(Frustum, SeesEveryBoxThatReachesIntoTheView) {
  const Frustum view =
      Frustum::from_view_projection(glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 100.0f));
  struct Case {
    const char* what;
    Aabb box;
    glm::mat4 model;
    bool seen;
  };
  const glm::mat4 none(1.0f);
  const Case cases[] = {
      {"centre inside", {{-1, -1, -11}, {1, 1, -9}}, none, true},
      {"centre behind the near plane, box reaching past it", {{-1, -1, -3}, {1, 1, 2}}, none, true},
      {"centre left of the view, box reaching in", {{-30, -1, -11}, {-9, 1, -9}}, none, true},
      {"wholly left of the view", {{-30, -1, -11}, {-12, 1, -9}}, none, false},
      {"wholly beyond the far plane", {{-1, -1, -130}, {1, 1, -101}}, none, false},
      {"placed into the view by its model",
       {{-1, -1, -1}, {1, 1, 1}},
       glm::translate(none, glm::vec3(0, 0, -20)),
       true},
      {"placed out of the view by its model",
       {{-1, -1, -1}, {1, 1, 1}},
       glm::translate(none, glm::vec3(0, 0, 20)),
       false},
      // Turned a quarter about y, the long box's far end lies in view though its centre does not.
      {"turned into the view",
       {{-1, -0.5f, -0.5f}, {40, 0.5f, 0.5f}},
       glm::rotate(glm::translate(none, glm::vec3(0, 0, 25)), glm::radians(90.0f), glm::vec3(0, 1, 0)),
       true},
      // Corners the wrong way round: the centre is inside, but such a box never reaches out to it.
      {"inverted box by the near plane", {{1, 1, -0.5f}, {-1, -1, -2.5f}}, none, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(view.intersects(test.box, test.model), test.seen);
  }
}

}  // namespace
}  // namespace engine
