#pragma once

#include "engine/app/app.hpp"

namespace engine {

// What glTF files give: the stores and events of documents, scenes, meshes, standard materials, skins and
// clips (and images, for the textures), and the loader of .gltf and .glb files. Adding it again changes
// nothing.
void add_gltf_assets(App& app);

}  // namespace engine
