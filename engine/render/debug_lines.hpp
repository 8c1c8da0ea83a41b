#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace engine {

// Immediate-mode lines in world space (a resource): whatever is added during a frame is drawn over
// that frame's 3-D scene by every camera of the window, then forgotten. Colours are sRGB.
class DebugLines {
 public:
  struct Vertex {
    glm::vec3 position;
    glm::vec4 color;
  };

  void line(glm::vec3 from, glm::vec3 to, glm::vec4 color);
  // Three circles about the world axes.
  void sphere(glm::vec3 center, float radius, glm::vec4 color, uint32_t segments = 32);
  void circle(glm::vec3 center, glm::vec3 axis_u, glm::vec3 axis_v, float radius, glm::vec4 color,
              uint32_t segments);

  // Two vertices per line.
  const std::vector<Vertex>& vertices() const { return vertices_; }
  void clear() { vertices_.clear(); }

 private:
  std::vector<Vertex> vertices_;
};

}  // namespace engine
