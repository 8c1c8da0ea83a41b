#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// What one of the renderer's passes took, in microseconds: its CPU time in the frame that ran it, or its
// GPU time, which arrives a frame or two later. The render system records each as
// "render/<pass>/elapsed_cpu" or "render/<pass>/elapsed_gpu" in the diagnostics store.
struct PassTime {
  enum class Clock : uint8_t { Cpu, Gpu };
  std::string pass;
  Clock clock = Clock::Cpu;
  double microseconds = 0.0;
};

using PassTimes = std::vector<PassTime>;

}  // namespace engine
