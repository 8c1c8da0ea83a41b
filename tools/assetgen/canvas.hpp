#pragma once
// A small RGBA picture with the few drawing operations the textures and icons need, written as PNG.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace assetgen {

class Canvas {
 public:
  Canvas(int width, int height, glm::vec4 fill = glm::vec4(0.0f));

  int width() const { return width_; }
  int height() const { return height_; }
  glm::vec4 at(int x, int y) const;
  void set(int x, int y, glm::vec4 colour);
  // Blends `colour` over the pixel by its alpha.
  void blend(int x, int y, glm::vec4 colour);

  void rect(glm::vec2 low, glm::vec2 high, glm::vec4 colour);
  void circle(glm::vec2 centre, float radius, glm::vec4 colour);
  // A stroke with round ends.
  void line(glm::vec2 from, glm::vec2 to, float width, glm::vec4 colour);
  void polygon(const std::vector<glm::vec2>& corners, glm::vec4 colour);

  std::vector<uint8_t> png() const;

 private:
  int width_, height_;
  std::vector<glm::vec4> pixels_;
};

// Integer hash noise in [0, 1): the same for the same inputs on every run and machine.
float hash_noise(int x, int y, int seed);
// Smooth value noise that repeats every `period` pixels, for tileable textures.
float tile_noise(float x, float y, int period, int seed);

}  // namespace assetgen
