#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/anim/graph.hpp"

namespace engine {

// One node of the graph being played.
struct ActiveAnimation {
  AnimationNodeIndex node = 0;
  float elapsed = 0.0f;  // seconds of play, speed applied; the sampled time wraps or clamps from this
  float speed = 1.0f;
  bool repeat = false;
  bool paused = false;
  bool finished = false;  // a once-played clip has reached its end and holds its last pose

  ActiveAnimation& repeating() {
    repeat = true;
    return *this;
  }
};

// Plays nodes of the `AnimationGraph` named by the entity's `AnimationGraphRef`, driving every
// `AnimatedNode` that points at this entity.
class AnimationPlayer {
 public:
  // Starts `node` from its beginning, once; call `.repeating()` on the result to loop it. Other playing
  // nodes keep playing.
  ActiveAnimation& play(AnimationNodeIndex node);
  void stop(AnimationNodeIndex node);
  void stop_all();
  void pause_all();
  void resume_all();
  // Moves every active animation (running or paused) to `seconds`.
  void seek_all(float seconds);

  bool is_playing(AnimationNodeIndex node) const { return find(node) != nullptr; }
  bool all_finished() const;
  const ActiveAnimation* find(AnimationNodeIndex node) const;
  ActiveAnimation* find(AnimationNodeIndex node);
  const std::vector<ActiveAnimation>& active() const { return active_; }
  std::vector<ActiveAnimation>& active() { return active_; }

 private:
  std::vector<ActiveAnimation> active_;
};

// The time at which a clip of `duration` is sampled after `elapsed` seconds: wrapped when repeating,
// clamped otherwise.
float sample_time(float elapsed, float duration, bool repeat);

}  // namespace engine
