/*
 * Prepares an app for loading glTF by registering image support, a type for each kind of asset a
 * document is turned into, and a single loader for both file endings.
 */
#include "engine/scene/gltf_assets.hpp"

#include "engine/anim/clip.hpp"
#include "engine/assets/asset_plugin.hpp"
#include "engine/image/image.hpp"
#include "engine/image/image_assets.hpp"
#include "engine/scene/gltf.hpp"
#include "engine/scene/gltf_loader.hpp"
#include "engine/scene/material.hpp"
#include "engine/scene/mesh.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/skin.hpp"

namespace engine {

namespace {

// No model of ours comes close; the limit holds for the file and for each buffer or image it names.
constexpr uint64_t MAX_GLTF_FILE_BYTES = uint64_t{512} << 20;

}  // namespace

void add_gltf_assets(App& app) {
  add_image_assets(app);
  register_asset_type<Gltf>(app);
  register_asset_type<Scene>(app);
  register_asset_type<Mesh>(app);
  register_asset_type<StandardMaterial>(app);
  register_asset_type<Skin>(app);
  register_asset_type<AnimationClip>(app);
  // The type list includes images, whose registration is left to add_image_assets above; another
  // type made by the loader needs an entry here as well as its own registration. The size limit
  // works out at 536,870,912 bytes.
  register_asset_loader(app, {"glTF",
                              {type_id<Gltf>, type_id<Scene>, type_id<Mesh>, type_id<StandardMaterial>,
                               type_id<Skin>, type_id<AnimationClip>, type_id<Image>},
                              {"gltf", "glb"},
                              MAX_GLTF_FILE_BYTES,
                              true,
                              &load_gltf_file});
}

}  // namespace engine
