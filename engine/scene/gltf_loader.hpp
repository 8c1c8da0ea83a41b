#pragma once

#include "engine/assets/loader.hpp"

namespace engine {

// A .gltf or .glb file to its document, scenes, meshes, materials, textures, skins and clips, each under
// its label; the first fault refuses the whole file.
LoadOutput load_gltf_file(LoadContext& context);

}  // namespace engine
