#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/result.hpp"
#include "engine/assets/handle.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/type_id.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// What the loaders hand from the worker threads to the main thread: typed values behind one interface,
// each inserted into its store there.
class ErasedAsset {
 public:
  virtual ~ErasedAsset() = default;
  virtual void insert_into(World& world, AssetId id) = 0;
};

template <class T>
class TypedAsset final : public ErasedAsset {
 public:
  explicit TypedAsset(T value) : value_(std::move(value)) {}
  void insert_into(World& world, AssetId id) override {
    world.init_resource<AssetStore<T>>().insert(Handle<T>{id}, std::move(value_));
  }

 private:
  T value_;
};

struct LoadedAsset {
  AssetId id = NO_ASSET_ID;
  uint32_t type = 0;  // type_id<T>
  std::unique_ptr<ErasedAsset> value;
};

template <class T>
LoadedAsset loaded_asset(AssetId id, T value) {
  return {id, type_id<T>, std::make_unique<TypedAsset<T>>(std::move(value))};
}

// A loader's result: the assets it made, or the reason it failed; `warnings` are logged either way.
struct LoadOutput {
  std::vector<LoadedAsset> assets;
  std::optional<std::string> error;
  std::vector<std::string> warnings;
};

// What a loader may use on its worker thread.
struct LoadContext {
  std::filesystem::path root;
  std::string file;            // the asset path being loaded, relative to the root
  std::vector<uint8_t> bytes;  // the whole file, read at once after its size passed the loader's limit
  uint64_t max_file_bytes = 0;
  std::any settings;  // what the request gave with the path (`AssetServer::load(path, settings)`), or nothing
  // The id of a labelled sub-asset of `file` ("" for the file's main asset); the same label always gives
  // the same id, also to `AssetServer::load` calls made before or after.
  std::function<AssetId(std::string_view label)> id_for_label;

  // Another file below the root that this one refers to (a glTF buffer or image, a shader import), held to
  // the same size limit; `relative` is relative to the root.
  Result<std::vector<uint8_t>> read(std::string_view relative) const;
};

// Loaders of one asset per file: the asset under the file's own handle, or the reason it failed.
template <class T>
LoadOutput single_asset(const LoadContext& context, Result<T> asset) {
  LoadOutput out;
  if (asset) {
    out.assets.push_back(loaded_asset(context.id_for_label(""), std::move(asset.value())));
  } else {
    out.error = asset.take_error();
  }
  return out;
}

// One way of turning a file into assets, registered by the plugin that owns the asset types.
struct AssetLoader {
  std::string name;                     // for log lines: "image", "glTF"
  std::vector<uint32_t> asset_types;    // type_id of every type it gives
  std::vector<std::string> extensions;  // lower case, without the dot
  uint64_t max_file_bytes = 0;          // larger files are refused unread
  bool labelled = false;                // files hold sub-assets named by label ("model.glb#Scene0")
  LoadOutput (*load)(LoadContext& context) = nullptr;
};

// Reads a whole file below the root in one read; `relative` must pass `parse_asset_path`. A file over
// `max_bytes` is refused on its size before anything is read, as is anything but a regular file.
Result<std::vector<uint8_t>> read_asset_file(const std::filesystem::path& root, std::string_view relative,
                                             uint64_t max_bytes);

// Joins a reference made inside an asset file (a glTF buffer, an image, an import) to the folder of that
// file; none when the result would leave the root.
[[nodiscard]] std::optional<std::string> resolve_relative(std::string_view from_file,
                                                          std::string_view reference);

}  // namespace engine
