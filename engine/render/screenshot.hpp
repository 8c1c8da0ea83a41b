#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// A message: capture the next presented frame of the window and write it as a PNG file. The file is
// written off the frame loop; a failure is logged. Several requests in one frame each get their file.
struct ScreenshotRequest {
  std::string path;
};

// Screenshots captured and not yet written. A program that ends itself waits for zero, so that a picture it
// asked for is not lost; the count is shared with the threads that write the files.
struct ScreenshotsInFlight {
  std::shared_ptr<std::atomic<uint32_t>> count = std::make_shared<std::atomic<uint32_t>>(0);

  uint32_t pending() const { return count->load(std::memory_order_acquire); }
};

}  // namespace engine
