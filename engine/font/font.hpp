#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A font file's bytes, kept whole for the text rasteriser.
struct Font {
  std::string path;
  std::vector<uint8_t> bytes;
};

}  // namespace engine
