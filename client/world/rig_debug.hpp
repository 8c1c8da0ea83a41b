#pragma once
// The rig overlay's switches and how they are first set from the environment.

namespace client {

struct RigDebug {
  float pose_t = 0.0f;   // seconds: where every playing animation is held while frozen
  bool enabled = false;  // bones drawn, hint shown
  bool frozen = false;
  bool attack_replay = false;
  bool freeze_applied = false;  // written only by the freeze step
};

// `TOVRANE_RIGDBG` switches the overlay on (and freezes when its value contains "freeze");
// `TOVRANE_POSE_T` then gives the held play position.
RigDebug rig_debug_from_env();

}  // namespace client
