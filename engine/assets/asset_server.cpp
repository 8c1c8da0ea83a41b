#include "engine/assets/asset_server.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <fmt/format.h>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/font.hpp"
#include "engine/assets/image_decode.hpp"
#include "engine/assets/loader.hpp"
#include "engine/assets/shader.hpp"
#include "engine/assets/shader_imports.hpp"
#include "engine/log/event.hpp"

namespace engine {

namespace detail {

constexpr std::string_view log_target = "engine::assets";

// One handle somebody asked for, with the typed store functions of the type they asked for.
struct Request {
  AssetId id = no_asset_id;
  uint32_t type = 0;
  StoreMarker mark_loading = nullptr;
  StoreMarker mark_failed = nullptr;
  std::string label;
};

// One file read by one loader (with one set of image settings).
struct FileJob {
  LoaderKind kind = LoaderKind::Image;
  std::string file;
  ImageLoadSettings settings;
  std::vector<Request> requests;
  bool applied = false;
  std::optional<std::string> error;  // after applying: why it failed
};

struct Finished {
  std::shared_ptr<FileJob> job;
  LoadOutput output;
};

// A refused path or an unknown label: failed at the next hand-back.
struct LateFailure {
  Request request;
  std::string message;
};

struct AssetServerShared {
  std::filesystem::path root;

  mutable std::mutex mutex;
  mutable std::condition_variable work_ready;
  mutable std::condition_variable work_done;
  std::deque<std::shared_ptr<FileJob>> queue;
  std::unordered_map<std::string, std::shared_ptr<FileJob>> jobs;
  std::unordered_map<std::string, AssetId> label_ids;  // "file#label" of glTF files
  std::unordered_map<AssetId, LoadState> states;
  std::unordered_map<AssetId, uint32_t> produced_types;
  std::vector<Request> started;
  std::vector<Finished> finished;
  std::vector<LateFailure> late_failures;
  unsigned running = 0;
  bool stopping = false;
  std::vector<std::thread> workers;

  ~AssetServerShared() {
    {
      const std::lock_guard lock(mutex);
      stopping = true;
    }
    work_ready.notify_all();
    for (auto& worker : workers) worker.join();
  }

  AssetId label_id_locked(const std::string& file, std::string_view label) {
    auto [it, inserted] = label_ids.try_emplace(file + "#" + std::string(label), no_asset_id);
    if (inserted) it->second = next_asset_id();
    return it->second;
  }

  void work() {
    std::unique_lock lock(mutex);
    for (;;) {
      work_ready.wait(lock, [&] { return stopping || !queue.empty(); });
      if (stopping) return;
      auto job = std::move(queue.front());
      queue.pop_front();
      ++running;
      lock.unlock();
      LoadOutput output = run_loader(*job);
      lock.lock();
      finished.push_back({std::move(job), std::move(output)});
      --running;
      work_done.notify_all();
    }
  }

  LoadOutput run_loader(const FileJob& job) {
    if (job.kind == LoaderKind::Gltf) {
      LoadContext context{root, job.file, [this, file = job.file](std::string_view label) {
                            const std::lock_guard lock(mutex);
                            return label_id_locked(file, label);
                          }};
      return load_gltf_file(context);
    }
    std::string error;
    switch (job.kind) {
      case LoaderKind::Image: {
        auto bytes = read_asset_file(root, job.file, error);
        return single_asset(job, bytes ? decode_image(*bytes, job.settings, error) : std::nullopt, error);
      }
      case LoaderKind::Shader: {
        const auto read_text = [this](const std::string& path) -> std::optional<std::string> {
          std::string ignored;
          auto bytes = read_asset_file(root, path, ignored);
          if (!bytes) return std::nullopt;
          return std::string(bytes->begin(), bytes->end());
        };
        auto source = read_text(job.file);
        if (!source) error = "file not found";
        return single_asset(job, source ? resolve_shader_imports(job.file, *source, read_text, error) : std::nullopt,
                            error);
      }
      case LoaderKind::Font: {
        auto bytes = read_asset_file(root, job.file, error);
        return single_asset(job, bytes ? std::optional<Font>(Font{job.file, std::move(*bytes)}) : std::nullopt, error);
      }
      case LoaderKind::Gltf:
        break;
    }
    LoadOutput out;
    out.error = "no loader";
    return out;
  }

  // Loaders of one asset per file: the asset under the job's handle, or the reason it failed.
  template <class T>
  static LoadOutput single_asset(const FileJob& job, std::optional<T> asset, const std::string& error) {
    LoadOutput out;
    if (asset) {
      out.assets.push_back(loaded_asset(job.requests.front().id, std::move(*asset)));
    } else {
      out.error = error;
    }
    return out;
  }
};

}  // namespace detail

namespace {

std::string job_key(LoaderKind kind, const std::string& file, const ImageLoadSettings* settings) {
  std::string key = fmt::format("{}|{}", static_cast<int>(kind), file);
  if (settings) {
    key += fmt::format("|{}", settings->srgb ? 1 : 0);
    if (const auto& s = settings->sampler) {
      key += fmt::format("|{},{},{},{},{},{},{},{},{}", static_cast<int>(s->address_u), static_cast<int>(s->address_v),
                         static_cast<int>(s->address_w), static_cast<int>(s->mag_filter),
                         static_cast<int>(s->min_filter), static_cast<int>(s->mipmap_filter), s->lod_min_clamp,
                         s->lod_max_clamp, s->anisotropy_clamp);
    }
  }
  return key;
}

}  // namespace

AssetServer::AssetServer(std::filesystem::path root, unsigned worker_count)
    : shared_(std::make_unique<detail::AssetServerShared>()) {
  shared_->root = std::move(root);
  worker_count = worker_count == 0 ? 1 : worker_count;
  for (unsigned i = 0; i < worker_count; ++i) {
    shared_->workers.emplace_back([shared = shared_.get()] { shared->work(); });
  }
}

AssetServer::AssetServer(AssetServer&&) noexcept = default;
AssetServer& AssetServer::operator=(AssetServer&&) noexcept = default;
AssetServer::~AssetServer() = default;

const std::filesystem::path& AssetServer::root() const { return shared_->root; }

Handle<Image> AssetServer::load_image(std::string_view path, const ImageLoadSettings& settings) {
  return Handle<Image>{request(LoaderKind::Image, path, &settings, type_id<Image>, &detail::mark_loading_in<Image>,
                               &detail::mark_failed_in<Image>)};
}

AssetId AssetServer::request(LoaderKind kind, std::string_view path, const ImageLoadSettings* settings, uint32_t type,
                             detail::StoreMarker mark_loading, detail::StoreMarker mark_failed) {
  auto& s = *shared_;
  const std::lock_guard lock(s.mutex);
  detail::Request request{no_asset_id, type, mark_loading, mark_failed, {}};

  const auto parsed = parse_asset_path(path);
  if (!parsed || (!parsed->label.empty() && kind != LoaderKind::Gltf)) {
    request.id = next_asset_id();
    s.states[request.id] = LoadState::Failed;
    s.late_failures.push_back({request, fmt::format("asset path refused: \"{}\"", path)});
    return request.id;
  }
  request.label = parsed->label;

  const std::string key = job_key(kind, parsed->file, kind == LoaderKind::Image ? settings : nullptr);
  auto& job = s.jobs[key];
  if (kind == LoaderKind::Gltf) {
    request.id = s.label_id_locked(parsed->file, parsed->label);
  } else if (job) {
    request.id = job->requests.front().id;
  } else {
    request.id = next_asset_id();
  }

  if (!job) {
    job = std::make_shared<detail::FileJob>();
    job->kind = kind;
    job->file = parsed->file;
    if (settings) job->settings = *settings;
    job->requests.push_back(request);
    s.states[request.id] = LoadState::Loading;
    s.started.push_back(request);
    s.queue.push_back(job);
    s.work_ready.notify_one();
    return request.id;
  }

  if (!job->applied) {
    // Still loading: the hand-back settles this request together with the others.
    const bool known = std::any_of(job->requests.begin(), job->requests.end(),
                                   [&](const detail::Request& r) { return r.id == request.id && r.type == type; });
    if (!known) {
      job->requests.push_back(request);
      s.states.try_emplace(request.id, LoadState::Loading);
      s.started.push_back(request);
    }
    return request.id;
  }

  // The file was handed back already: the answer is known now.
  const auto produced = s.produced_types.find(request.id);
  if (job->error) {
    // The file's failure was logged once already; a further handle onto it just fails quietly.
    const auto state = s.states.find(request.id);
    if (state == s.states.end() || state->second != LoadState::Failed) s.late_failures.push_back({request, {}});
  } else if (produced == s.produced_types.end()) {
    s.late_failures.push_back({request, fmt::format("\"{}\" has no sub-asset \"{}\"", parsed->file, parsed->label)});
  } else if (produced->second != type) {
    s.late_failures.push_back({request, fmt::format("\"{}\" is not of the asked-for type", path)});
  }
  return request.id;
}

LoadState AssetServer::load_state(AssetId id) const {
  const std::lock_guard lock(shared_->mutex);
  const auto found = shared_->states.find(id);
  return found == shared_->states.end() ? LoadState::NotLoaded : found->second;
}

bool AssetServer::idle() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->queue.empty() && shared_->running == 0 && shared_->finished.empty() &&
         shared_->late_failures.empty() && shared_->started.empty();
}

void AssetServer::wait_for_workers() const {
  std::unique_lock lock(shared_->mutex);
  shared_->work_done.wait(lock, [&] { return shared_->queue.empty() && shared_->running == 0; });
}

void AssetServer::apply_finished(World& world) {
  auto& s = *shared_;
  std::vector<detail::Request> started;
  std::vector<detail::Finished> finished;
  std::vector<detail::LateFailure> late;
  {
    const std::lock_guard lock(s.mutex);
    started = std::exchange(s.started, {});
    finished = std::exchange(s.finished, {});
    late = std::exchange(s.late_failures, {});
  }
  for (const auto& request : started) request.mark_loading(world, request.id);

  for (auto& [job, output] : finished) {
    for (const auto& warning : output.warnings) log::warnf(detail::log_target, "\"{}\": {}", job->file, warning);
    std::unordered_map<AssetId, uint32_t> produced;
    if (!output.error) {
      for (auto& asset : output.assets) {
        asset.value->insert_into(world, asset.id);
        produced[asset.id] = asset.type;
      }
    }
    std::vector<detail::Request> requests;
    {
      const std::lock_guard lock(s.mutex);
      job->applied = true;
      job->error = output.error;
      for (const auto& [id, type] : produced) {
        s.produced_types[id] = type;
        s.states[id] = LoadState::Loaded;
      }
      requests = job->requests;
    }
    if (output.error) log::warnf(detail::log_target, "failed to load \"{}\": {}", job->file, *output.error);
    for (const auto& request : requests) {
      const auto found = produced.find(request.id);
      if (output.error) {
        request.mark_failed(world, request.id);
      } else if (found == produced.end()) {
        log::warnf(detail::log_target, "\"{}\" has no sub-asset \"{}\"", job->file, request.label);
        request.mark_failed(world, request.id);
      } else if (found->second != request.type) {
        log::warnf(detail::log_target, "\"{}#{}\" is not of the asked-for type", job->file, request.label);
        request.mark_failed(world, request.id);
      } else {
        continue;
      }
      const std::lock_guard lock(s.mutex);
      s.states[request.id] = LoadState::Failed;
    }
  }

  for (const auto& failure : late) {
    if (!failure.message.empty()) log::warn(detail::log_target, failure.message);
    failure.request.mark_failed(world, failure.request.id);
    const std::lock_guard lock(s.mutex);
    // A produced asset of another type keeps its own state; only this handle's view of it failed.
    if (!s.produced_types.contains(failure.request.id)) s.states[failure.request.id] = LoadState::Failed;
  }
}

void apply_loaded_assets(World& world) {
  if (auto* server = world.resource_mut<AssetServer>()) server->apply_finished(world);
}

}  // namespace engine
