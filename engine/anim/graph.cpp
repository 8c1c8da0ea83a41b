#include "engine/anim/graph.hpp"

namespace engine {

AnimationNodeIndex AnimationGraph::add_clip(Handle<AnimationClip> clip, float weight,
                                            AnimationNodeIndex parent) {
  nodes.push_back(AnimationGraphNode{clip, weight, parent < nodes.size() ? parent : root});
  return static_cast<AnimationNodeIndex>(nodes.size() - 1);
}

float AnimationGraph::effective_weight(AnimationNodeIndex node) const {
  float weight = 1.0f;
  // Parents always come before their children, so the walk up ends at the root.
  while (node != root && node < nodes.size()) {
    weight *= nodes[node].weight;
    node = nodes[node].parent < node ? nodes[node].parent : root;
  }
  return weight;
}

}  // namespace engine
