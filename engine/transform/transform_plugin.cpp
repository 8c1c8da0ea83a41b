#include "engine/transform/transform_plugin.hpp"

#include "engine/transform/propagate.hpp"

namespace engine {

void TransformPlugin::build(App& app) {
  app.init_resource<TransformPropagationStats>().declare_set<TransformPropagation>().add_systems(
      PostUpdate, system<propagate_transforms>().in_set<TransformPropagation>());
}

}  // namespace engine
