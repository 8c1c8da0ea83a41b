/*
 * Finds nodes without a picture by comparing with the default handle; without an asset server it
 * does nothing, and a later run catches up.
 */
#include "client/ui/hud/icon_paths.hpp"

#include "engine/image/image.hpp"

namespace client {

void apply_icon_paths(engine::Query<const IconPath, engine::UiImage> nodes,
                      engine::OptionalResource<engine::AssetServer> server) {
  if (!server) return;
  for (auto [path, image] : nodes) {
    if (image.read().image != engine::default_image) continue;
    image->image = server->load<engine::Image>(path.path);
  }
}

}  // namespace client
