#pragma once

#include "engine/app/app.hpp"

namespace engine {

// Registers the transform and visibility propagation in post-update, in the set `TransformPropagation`,
// and the engine's `TaskPool` unless one is there already.
class TransformPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace engine
