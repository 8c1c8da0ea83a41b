#include "engine/transform/transform_plugin.hpp"

#include "engine/transform/propagate.hpp"

namespace engine {

void TransformPlugin::build(App& app) {
  // The threads of the frame's big loops, unless the program brought its own (tests may want one).
  if (!app.world().resource<TaskPool>()) app.insert_resource(TaskPool(TaskPool::default_threads()));
  app.init_resource<TransformPropagationStats>().declare_set<TransformPropagation>().add_systems(
      PostUpdate, system<propagate_transforms>().in_set<TransformPropagation>());
}

}  // namespace engine
