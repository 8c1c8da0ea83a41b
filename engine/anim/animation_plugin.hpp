#pragma once

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// The set the animation step runs in (post-update, before `TransformPropagation`).
struct AnimationEvaluation {};

// Advances every `AnimationPlayer` by the frame time and writes the sampled poses into the `Transform`s
// of the nodes it drives. Nodes of the same player blend by their graph weights.
void advance_animations(World& world);
void animate_targets(World& world);

struct AnimationPlugin final : Plugin {
  void build(App& app) override;
};

}  // namespace engine
