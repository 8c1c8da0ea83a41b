#pragma once
// Where item icons live, and the component that asks for an image node's picture by its path.

#include <string>
#include <string_view>

namespace client {

// An image node shows the picture at this path (relative to the asset folder) once it has loaded; until then
// the node keeps the engine's placeholder image.
struct IconPath {
  std::string path;
};

// The one place that turns an item's image name into its icon's path. The name goes in as it is: capitals and
// blanks are part of the file name.
std::string item_icon_path(std::string_view image_name);

}  // namespace client
