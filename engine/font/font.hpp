#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/loader_kind.hpp"

namespace engine {

// A font file's bytes, kept whole for the text rasteriser.
struct Font {
  std::string path;
  std::vector<uint8_t> bytes;
};

template <>
struct LoaderOf<Font> {
  static constexpr LoaderKind kind = LoaderKind::Font;
};

}  // namespace engine
