#pragma once

#include <cstdint>
#include <vector>

#include "engine/anim/clip.hpp"
#include "engine/assets/handle.hpp"

namespace engine {

using AnimationNodeIndex = uint32_t;

// A tree of clip nodes with weights; node 0 is the root, which holds no clip. A node's effective weight
// is its own weight times its parents'.
struct AnimationGraphNode {
  Handle<AnimationClip> clip;  // null for blend nodes and the root
  float weight = 1.0f;
  AnimationNodeIndex parent = 0;
};

struct AnimationGraph {
  static constexpr AnimationNodeIndex root = 0;

  std::vector<AnimationGraphNode> nodes{AnimationGraphNode{}};

  AnimationNodeIndex add_clip(Handle<AnimationClip> clip, float weight, AnimationNodeIndex parent = root);
  float effective_weight(AnimationNodeIndex node) const;
};

// The graph an animation player evaluates; on the player's entity.
struct AnimationGraphRef {
  Handle<AnimationGraph> handle;
};

}  // namespace engine
