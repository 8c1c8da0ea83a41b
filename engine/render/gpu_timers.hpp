#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/render/gl_objects.hpp"
#include "engine/render/pass_times.hpp"

namespace engine {

// CPU and GPU time of the renderer's passes. GPU times arrive a frame or two late: a query's answer is
// read only once the GPU has it, so the frame never waits for the GPU.
class GpuTimers {
 public:
  void begin(const std::string& pass);
  void end(PassTimes& times);
  // Records the GPU answers that have arrived.
  void collect(PassTimes& times);

 private:
  struct InFlight {
    std::string pass;
    GLuint query = 0;
  };
  GLuint take_query();

  std::vector<GlQuery> pool_;
  std::vector<GLuint> free_;
  std::deque<InFlight> in_flight_;
  std::string open_pass_;
  GLuint open_query_ = 0;
  std::chrono::steady_clock::time_point open_since_;
};

}  // namespace engine
