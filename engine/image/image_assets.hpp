#pragma once

#include "engine/app/app.hpp"

namespace engine {

// The image asset for the plugins that draw pictures: `AssetStore<Image>` with the reserved default image,
// its events, and the loader of PNG, JPEG, BMP and TGA files. Adding it again changes nothing.
void add_image_assets(App& app);

}  // namespace engine
