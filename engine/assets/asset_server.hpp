#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/handle.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/load_state.hpp"
#include "engine/assets/loader_kind.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/type_id.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

namespace detail {
struct AssetServerShared;
using StoreMarker = void (*)(World&, AssetId);

template <class T>
void mark_loading_in(World& world, AssetId id) {
  world.init_resource<AssetStore<T>>().mark_loading(Handle<T>{id});
}
template <class T>
void mark_failed_in(World& world, AssetId id) {
  world.init_resource<AssetStore<T>>().mark_failed(Handle<T>{id});
}
}  // namespace detail

// Loads files below one root folder on a few worker threads (a resource). `load` returns at once; the
// asset appears in its `AssetStore<T>` when `apply_loaded_assets` hands the results back on the main
// thread (first schedule). Asking for the same path (and settings) again gives the same handle and
// reads nothing again. Paths use forward slashes, relative to the root; `path#label` names a sub-asset
// of a glTF file ("Scene0", "Mesh0/Primitive0", "Material0", "Skin0", "Animation3", "Texture0").
// An absolute path or one with a ".." step is refused: the handle fails with a log line.
class AssetServer {
 public:
  explicit AssetServer(std::filesystem::path root, unsigned worker_count = 3);
  AssetServer(AssetServer&&) noexcept;
  AssetServer& operator=(AssetServer&&) noexcept;
  ~AssetServer();

  template <class T>
  Handle<T> load(std::string_view path) {
    return Handle<T>{request(LoaderOf<T>::kind, path, nullptr, type_id<T>, &detail::mark_loading_in<T>,
                             &detail::mark_failed_in<T>)};
  }
  // An image with loader settings (sampler, colour space); other settings give another handle.
  Handle<Image> load_image(std::string_view path, const ImageLoadSettings& settings);

  LoadState load_state(AssetId id) const;
  template <class T>
  LoadState load_state(Handle<T> handle) const {
    return load_state(handle.id);
  }

  const std::filesystem::path& root() const;
  // True when no load is queued, running or waiting to be handed back.
  bool idle() const;
  // Blocks until every queued load has finished (for tools, tests and benchmarks).
  void wait_for_workers() const;

  // Moves finished loads into their stores and marks failures; main thread only.
  void apply_finished(World& world);

 private:
  AssetId request(LoaderKind kind, std::string_view path, const ImageLoadSettings* settings, uint32_t type,
                  detail::StoreMarker mark_loading, detail::StoreMarker mark_failed);

  std::unique_ptr<detail::AssetServerShared> shared_;
};

// The first-schedule system that calls `apply_finished`. Exclusive: it puts assets of any registered type
// into their stores at once, so that the asset events and every later system of the frame see them.
void apply_loaded_assets(World& world);

// An asset path is usable when it is relative, not empty, and has no "." or ".." step; the answer is
// the path with its label removed, or none.
struct AssetPath {
  std::string file;   // relative to the root, forward slashes
  std::string label;  // after '#', empty for the whole file
};
std::optional<AssetPath> parse_asset_path(std::string_view text);

}  // namespace engine
