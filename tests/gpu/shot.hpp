#pragma once
// A screenshot read back for checks: RGB pixels, colour distances and counts over a region.

#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace gpu_test {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  int luminance() const { return (r * 3 + g * 6 + b) / 10; }
};

inline int distance(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class Shot {
 public:
  explicit Shot(const std::filesystem::path& path) {
    pixels_.reset(stbi_load(path.c_str(), &width_, &height_, &channels_, 3));
  }
  bool loaded() const { return pixels_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  Rgb at(int x, int y) const {
    const unsigned char* p = pixels_.get() + (static_cast<std::size_t>(y) * width_ + x) * 3;
    return {p[0], p[1], p[2]};
  }
  // Pixels of [x0, x1) x [y0, y1) within `tolerance` of `color`; the part of the region outside the image
  // counts nothing, so that a node laid out off screen fails its check instead of reading past the pixels.
  int count_near(int x0, int y0, int x1, int y1, Rgb color, int tolerance) const {
    clamp_region(x0, y0, x1, y1);
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        count += distance(at(x, y), color) <= tolerance ? 1 : 0;
    return count;
  }
  int count_near(Rgb color, int tolerance) const {
    return count_near(0, 0, width_, height_, color, tolerance);
  }
  void clamp_region(int& x0, int& y0, int& x1, int& y1) const {
    x0 = std::clamp(x0, 0, width_);
    x1 = std::clamp(x1, 0, width_);
    y0 = std::clamp(y0, 0, height_);
    y1 = std::clamp(y1, 0, height_);
  }

 private:
  struct Free {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
  };
  std::unique_ptr<unsigned char, Free> pixels_;
  int width_ = 0;
  int height_ = 0;
  int channels_ = 0;
};

}  // namespace gpu_test
