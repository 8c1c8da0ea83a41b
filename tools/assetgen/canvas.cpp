/*
 * Paints RGBA images in memory and encodes them as PNG bytes. The shapes work out which pixels
 * they cover and pass each to blend, which mixes it with what is there and stores it through set.
 * The noise functions hold no state and depend only on their arguments, so textures built from
 * them can be repeated exactly.
 */
#include "tools/assetgen/canvas.hpp"

#include <algorithm>
#include <cmath>

#include <stb_image_write.h>

namespace assetgen {

Canvas::Canvas(int width, int height, glm::vec4 fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

// Does no range check; blend calls it only after its own.
glm::vec4 Canvas::at(int x, int y) const {
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::set(int x, int y, glm::vec4 colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = glm::clamp(colour, 0.0f, 1.0f);
}

// Alpha is not premultiplied: half-transparent white over opaque black gives alpha 0.5 + 1 * 0.5 =
// 1 and grey 0.5.
void Canvas::blend(int x, int y, glm::vec4 colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const glm::vec4 under = at(x, y);
  const float alpha = colour.a + under.a * (1.0f - colour.a);
  // Two fully transparent layers would otherwise divide by zero below.
  if (alpha <= 0.0f) return;
  const glm::vec3 rgb =
      (glm::vec3(colour) * colour.a + glm::vec3(under) * under.a * (1.0f - colour.a)) / alpha;
  set(x, y, glm::vec4(rgb, alpha));
}

// Edges widen to whole pixels without softening: 1.2 to 3.5 fills columns 1, 2 and 3.
void Canvas::rect(glm::vec2 low, glm::vec2 high, glm::vec4 colour) {
  for (int y = static_cast<int>(std::floor(low.y)); y < static_cast<int>(std::ceil(high.y)); ++y) {
    for (int x = static_cast<int>(std::floor(low.x)); x < static_cast<int>(std::ceil(high.x)); ++x)
      blend(x, y, colour);
  }
}

void Canvas::circle(glm::vec2 centre, float radius, glm::vec4 colour) {
  for (int y = static_cast<int>(centre.y - radius - 1); y <= static_cast<int>(centre.y + radius + 1); ++y) {
    for (int x = static_cast<int>(centre.x - radius - 1); x <= static_cast<int>(centre.x + radius + 1); ++x) {
      const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - centre);
      // Softens the rim over one pixel: with radius 5, cover is 1 at distance 4.5, 0.5 at 5 and 0
      // at 5.5.
      const float cover = std::clamp(radius - d + 0.5f, 0.0f, 1.0f);
      if (cover > 0.0f) blend(x, y, glm::vec4(glm::vec3(colour), colour.a * cover));
    }
  }
}

void Canvas::line(glm::vec2 from, glm::vec2 to, float width, glm::vec4 colour) {
  const glm::vec2 low = glm::min(from, to) - width, high = glm::max(from, to) + width;
  const glm::vec2 span = to - from;
  // The lower limit avoids dividing by zero when both ends coincide, which then draws a dot.
  const float length2 = std::max(glm::dot(span, span), 1e-6f);
  for (int y = static_cast<int>(low.y); y <= static_cast<int>(high.y); ++y) {
    for (int x = static_cast<int>(low.x); x <= static_cast<int>(high.x); ++x) {
      const glm::vec2 p(x + 0.5f, y + 0.5f);
      // Clamping to the segment gives the line round ends.
      const float t = std::clamp(glm::dot(p - from, span) / length2, 0.0f, 1.0f);
      const float d = glm::length(p - (from + span * t));
      const float cover = std::clamp(width / 2 - d + 0.5f, 0.0f, 1.0f);
      if (cover > 0.0f) blend(x, y, glm::vec4(glm::vec3(colour), colour.a * cover));
    }
  }
}

void Canvas::polygon(const std::vector<glm::vec2>& corners, glm::vec4 colour) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const glm::vec2 p(x + 0.5f, y + 0.5f);
      bool inside = false;
      // Each edge crossed to the right of the pixel flips inside. Starting j at the last corner
      // closes the outline, and the first condition rules out a.y == b.y before the division.
      for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const glm::vec2 a = corners[i], b = corners[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
          inside = !inside;
      }
      if (inside) blend(x, y, colour);
    }
  }
}

std::vector<uint8_t> Canvas::png() const {
  std::vector<uint8_t> rgba;
  rgba.reserve(pixels_.size() * 4);
  for (const glm::vec4& p : pixels_) {
    for (int c = 0; c < 4; ++c)
      rgba.push_back(static_cast<uint8_t>(std::lround(std::clamp(p[c], 0.0f, 1.0f) * 255.0f)));
  }
  std::vector<uint8_t> bytes;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(context);
        const auto* first = static_cast<const uint8_t*>(data);
        out->insert(out->end(), first, first + size);
      },
      &bytes, width_, height_, 4, rgba.data(), width_ * 4);
  return bytes;
}

float hash_noise(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  // The low 24 bits fit a float exactly, so the result is at least 0 and below 1.
  return static_cast<float>(h & 0xffffffu) / 16777216.0f;
}

float tile_noise(float x, float y, int period, int seed) {
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const float fx = x - x0, fy = y - y0;
  auto corner = [&](int cx, int cy) {
    // Wraps lattice points so that tiles join: with period 8, column 8 reads column 0 and -1 reads
    // 7. The period must not be zero.
    return hash_noise(((cx % period) + period) % period, ((cy % period) + period) % period, seed);
  };
  // Eases the blend so its slope is zero at cell borders, which hides the grid: 0.25 becomes
  // 0.15625.
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const float top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * sx;
  const float bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * sx;
  return top + (bottom - top) * sy;
}

}  // namespace assetgen
