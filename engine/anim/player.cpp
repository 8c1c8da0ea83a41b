/*
 * Keeps the list of graph nodes being played with their play state, and maps elapsed play time to
 * a time within a clip. The controls only edit that list; `sample_time` is independent of it.
 */
#include "engine/anim/player.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

ActiveAnimation& AnimationPlayer::play(AnimationNodeIndex node) {
  if (ActiveAnimation* existing = find(node)) {
    *existing = ActiveAnimation{node};
    return *existing;
  }
  // The returned reference holds only until the list next grows or loses entries.
  return active_.emplace_back(ActiveAnimation{node});
}

void AnimationPlayer::stop(AnimationNodeIndex node) {
  std::erase_if(active_, [node](const ActiveAnimation& a) { return a.node == node; });
}

void AnimationPlayer::stop_all() {
  active_.clear();
}

void AnimationPlayer::pause_all() {
  for (auto& animation : active_)
    animation.paused = true;
}

void AnimationPlayer::resume_all() {
  for (auto& animation : active_)
    animation.paused = false;
}

void AnimationPlayer::seek_all(float seconds) {
  for (auto& animation : active_) {
    animation.elapsed = seconds;
    animation.finished = false;  // the step re-checks the end against the clip's duration
  }
}

bool AnimationPlayer::all_finished() const {
  // True as well when nothing is active.
  return std::all_of(active_.begin(), active_.end(), [](const ActiveAnimation& a) { return a.finished; });
}

const ActiveAnimation* AnimationPlayer::find(AnimationNodeIndex node) const {
  for (const auto& animation : active_) {
    if (animation.node == node) return &animation;
  }
  return nullptr;
}

ActiveAnimation* AnimationPlayer::find(AnimationNodeIndex node) {
  return const_cast<ActiveAnimation*>(std::as_const(*this).find(node));
}

float sample_time(float elapsed, float duration, bool repeat) {
  if (!(duration > 0.0f) || !std::isfinite(elapsed)) return 0.0f;
  if (repeat) {
    // `fmod` keeps the sign of `elapsed`, so backward play needs the shift: with duration 2, -0.5
    // becomes 1.5, while 5 becomes 1.
    const float wrapped = std::fmod(elapsed, duration);
    return wrapped < 0.0f ? wrapped + duration : wrapped;
  }
  return std::clamp(elapsed, 0.0f, duration);
}

}  // namespace engine
