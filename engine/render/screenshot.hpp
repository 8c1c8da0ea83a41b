#pragma once

#include <string>

namespace engine {

// A message: capture the next presented frame of the window and write it as a PNG file. The file is
// written off the frame loop; a failure is logged. Several requests in one frame each get their file.
struct ScreenshotRequest {
  std::string path;
};

}  // namespace engine
