#pragma once
// Filling image nodes from the asset path they name.

#include "client/theme/icon_path.hpp"
#include "engine/assets/asset_server.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ui/image.hpp"

namespace client {

// Every node still showing the placeholder asks for its picture once. A node that holds any other handle
// is left alone, so a missing file keeps its failed handle (and draws nothing) instead of being asked for
// again every frame.
void apply_icon_paths(engine::Query<const IconPath, engine::UiImage> nodes,
                      engine::OptionalResource<engine::AssetServer> server);

}  // namespace client
