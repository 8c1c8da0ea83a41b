#pragma once

#include <any>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/handle.hpp"
#include "engine/assets/load_state.hpp"
#include "engine/assets/loader.hpp"
#include "engine/assets/store.hpp"
#include "engine/ecs/type_id.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

namespace detail {
struct AssetServerShared;

// What the server needs of an asked-for type, without knowing the type.
struct AssetType {
  uint32_t id = 0;
  std::string_view name;
  void (*mark_loading)(World&, AssetId) = nullptr;
  void (*mark_failed)(World&, AssetId) = nullptr;
};

template <class T>
void mark_loading_in(World& world, AssetId id) {
  world.init_resource<AssetStore<T>>().mark_loading(Handle<T>{id});
}
template <class T>
void mark_failed_in(World& world, AssetId id) {
  world.init_resource<AssetStore<T>>().mark_failed(Handle<T>{id});
}
template <class T>
AssetType asset_type() {
  return {type_id<T>, type_name<T>(), &mark_loading_in<T>, &mark_failed_in<T>};
}
}  // namespace detail

// Loads files below one root folder on a few worker threads (a resource). `load` returns at once; the
// asset appears in its `AssetStore<T>` when `apply_loaded_assets` hands the results back on the main
// thread (first schedule). Asking for the same path (and settings) again gives the same handle and
// reads nothing again. Paths use forward slashes, relative to the root; `path#label` names a sub-asset
// of a file whose loader gives labelled sub-assets (a glTF file's "Scene0", "Mesh0/Primitive0", ...).
// An absolute path or one with a ".." step is refused: the handle fails with a log line.
// Which loader reads a file follows from the asked-for type and the file's extension; the plugins that own
// the asset types register their loaders (`register_asset_loader`).
class AssetServer {
 public:
  explicit AssetServer(std::filesystem::path root, unsigned worker_count = 3);
  AssetServer(AssetServer&&) noexcept;
  AssetServer& operator=(AssetServer&&) noexcept;
  ~AssetServer();

  template <class T>
  Handle<T> load(std::string_view path) {
    return Handle<T>{request(path, detail::asset_type<T>(), {}, {})};
  }
  // With loader settings (an image's sampler and colour space): other settings give another handle.
  // `settings_key(settings)`, declared next to the settings type, tells settings apart.
  template <class T, class Settings>
  Handle<T> load(std::string_view path, Settings settings) {
    std::string key = settings_key(settings);
    return Handle<T>{request(path, detail::asset_type<T>(), std::any(std::move(settings)), std::move(key))};
  }

  // A second loader of the same name is ignored.
  void add_loader(AssetLoader loader);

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
  AssetId request(std::string_view path, const detail::AssetType& type, std::any settings,
                  std::string settings_key);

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
[[nodiscard]] std::optional<AssetPath> parse_asset_path(std::string_view text);

}  // namespace engine
