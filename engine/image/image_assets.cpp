/*
 * Registers the image asset type, its white default picture and its file loader. The loader passes
 * a file's bytes and settings to `decode_image` and wraps the result as a single asset.
 */
#include "engine/image/image_assets.hpp"

#include <any>

#include "engine/assets/asset_plugin.hpp"
#include "engine/image/image.hpp"
#include "engine/image/image_decode.hpp"

namespace engine {

namespace {

// Encoded pictures beyond this are refused unread; the decoder caps the pixel count on its own.
constexpr uint64_t MAX_IMAGE_FILE_BYTES = uint64_t{256} << 20;

LoadOutput load_image_file(LoadContext& context) {
  // The pointer form of `any_cast` gives null instead of throwing when the settings are empty or
  // of another type; defaults then apply.
  const auto* settings = std::any_cast<ImageLoadSettings>(&context.settings);
  return single_asset(context, decode_image(context.bytes, settings ? *settings : ImageLoadSettings{}));
}

}  // namespace

void add_image_assets(App& app) {
  register_asset_type<Image>(app);
  // Dereferenced unchecked, so the type must be registered first.
  auto& images = *app.world().resource_mut<AssetStore<Image>>();
  if (!images.contains(default_image)) images.insert(default_image, solid_image(255, 255, 255, 255));
  register_asset_loader(app, {"image",
                              {type_id<Image>},
                              {"png", "jpg", "jpeg", "bmp", "tga"},
                              MAX_IMAGE_FILE_BYTES,
                              false,
                              &load_image_file});
}

}  // namespace engine
