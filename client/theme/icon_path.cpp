/*
 * Builds an item's icon path: "sword" gives "textures/items/sword.png".
 */
#include "client/theme/icon_path.hpp"

#include <fmt/format.h>

namespace client {

std::string item_icon_path(std::string_view image_name) {
  return fmt::format("textures/items/{}.png", image_name);
}

}  // namespace client
