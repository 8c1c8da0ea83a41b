/*
 * Times a pass between begin and end with both a GL elapsed-time query and a steady clock. The CPU
 * time is reported at end, while the query joins a queue that collect drains oldest first. Drained
 * query names are reused, so the pool grows only when none is free.
 */
#include "engine/render/gpu_timers.hpp"

namespace engine {

GLuint GpuTimers::take_query() {
  if (free_.empty()) {
    pool_.push_back(make_query());
    return pool_.back().get();
  }
  const GLuint query = free_.back();
  free_.pop_back();
  return query;
}

void GpuTimers::begin(const std::string& pass) {
  open_pass_ = pass;
  open_query_ = take_query();
  glBeginQuery(GL_TIME_ELAPSED, open_query_);
  open_since_ = std::chrono::steady_clock::now();
}

void GpuTimers::end(PassTimes& times) {
  if (open_query_ == 0) return;
  glEndQuery(GL_TIME_ELAPSED);
  const auto elapsed = std::chrono::steady_clock::now() - open_since_;
  times.push_back(
      {open_pass_, PassTime::Clock::Cpu, std::chrono::duration<double, std::micro>(elapsed).count()});
  in_flight_.push_back({std::move(open_pass_), open_query_});
  open_query_ = 0;
}

void GpuTimers::collect(PassTimes& times) {
  while (!in_flight_.empty()) {
    GLint available = 0;
    glGetQueryObjectiv(in_flight_.front().query, GL_QUERY_RESULT_AVAILABLE, &available);
    // Later queries were issued after this one, so they wait too and results keep pass order.
    if (!available) break;
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(in_flight_.front().query, GL_QUERY_RESULT, &nanoseconds);
    times.push_back({std::move(in_flight_.front().pass), PassTime::Clock::Gpu,
                     static_cast<double>(nanoseconds) / 1000.0});
    // Reusable only now: beginning the query again would discard an unread result.
    free_.push_back(in_flight_.front().query);
    in_flight_.pop_front();
  }
}

}  // namespace engine
