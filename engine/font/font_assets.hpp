#pragma once

#include "engine/app/app.hpp"

namespace engine {

// The font asset for the text rasteriser: `AssetStore<Font>`, its events, and the loader of TrueType and
// OpenType files. Adding it again changes nothing.
void add_font_assets(App& app);

}  // namespace engine
