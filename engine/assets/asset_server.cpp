/*
 * Loads files on worker threads and puts the results into the world on whichever thread calls
 * `apply_finished`. A request gets its id at once and either queues a new job or joins the one
 * already made for the same loader, file and settings key. Workers pop jobs, read the file and run
 * its loader without holding the lock, then leave the output in `finished`. The hand-back inserts
 * the assets, settles the requests of each job and then the late failures. One mutex guards the
 * shared queues, ids and states, and it is not held while the world is changed.
 */
#include "engine/assets/asset_server.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/assets/loader.hpp"
#include "engine/log/event.hpp"

namespace engine {

namespace detail {

constexpr std::string_view LOG_TARGET = "engine::assets";

// One handle somebody asked for, with the typed store functions of the type they asked for.
struct Request {
  AssetId id = NO_ASSET_ID;
  AssetType type;
  std::string label;
};

// One file read by one loader (with one set of settings).
struct FileJob {
  std::shared_ptr<const AssetLoader> loader;
  std::string file;
  std::any settings;
  // The first entry made the job; without labels, later requests for the job reuse its id.
  std::vector<Request> requests;
  // Changes under the mutex. Until it is set a new request joins `requests`; afterwards `request`
  // answers from `error` and `produced_types` instead.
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
  std::vector<std::shared_ptr<const AssetLoader>> loaders;
  std::deque<std::shared_ptr<FileJob>> queue;
  // Entries stay after their job is applied, so asking again for the same key does not read the
  // file again.
  std::unordered_map<std::string, std::shared_ptr<FileJob>> jobs;
  std::unordered_map<std::string, AssetId> label_ids;  // "file#label" of files with labelled sub-assets
  std::unordered_map<AssetId, LoadState> states;
  std::unordered_map<AssetId, uint32_t> produced_types;
  // Requests whose stores have yet to hear of the load: `request` has no world to tell them
  // through.
  std::vector<Request> started;
  std::vector<Finished> finished;
  std::vector<LateFailure> late_failures;
  // Changes in the same locked step as `queue` or `finished`, so a job on its way through is
  // always counted somewhere.
  unsigned running = 0;
  bool stopping = false;
  std::vector<std::thread> workers;

  // The threads use the members below, so they are joined before any member goes. Jobs still
  // queued are dropped, but a loader that is running is waited for.
  ~AssetServerShared() {
    {
      const std::lock_guard lock(mutex);
      stopping = true;
    }
    work_ready.notify_all();
    for (auto& worker : workers)
      worker.join();
  }

  // The caller holds `mutex`. A file and label get one id for good, whether the loader or a
  // request asks first.
  AssetId label_id_locked(const std::string& file, std::string_view label) {
    auto [it, inserted] = label_ids.try_emplace(file + "#" + std::string(label), NO_ASSET_ID);
    if (inserted) it->second = next_asset_id();
    return it->second;
  }

  // The loader of files with this extension that gives the asked-for type.
  std::shared_ptr<const AssetLoader> loader_for_locked(std::string_view file, uint32_t type) const {
    const std::size_t slash = file.rfind('/');
    const std::size_t dot = file.rfind('.');
    std::string extension;
    // A dot inside a folder name does not count: "a.b/ship" has no extension, while "a.b/Ship.PNG"
    // gives "png". Only the file's side is lowered, so loaders must list their extensions in lower
    // case.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
      for (const char c : file.substr(dot + 1))
        extension += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    for (const auto& loader : loaders) {
      const bool gives = std::find(loader->asset_types.begin(), loader->asset_types.end(), type) !=
                         loader->asset_types.end();
      // With several matches the loader added first wins.
      if (gives && std::find(loader->extensions.begin(), loader->extensions.end(), extension) !=
                       loader->extensions.end()) {
        return loader;
      }
    }
    return nullptr;
  }

  void work() {
    std::unique_lock lock(mutex);
    for (;;) {
      work_ready.wait(lock, [&] { return stopping || !queue.empty(); });
      if (stopping) return;
      auto job = std::move(queue.front());
      queue.pop_front();
      ++running;
      // Reading and decoding run unlocked, so requests and other workers can go on meanwhile.
      lock.unlock();
      LoadOutput output = run_loader(*job);
      lock.lock();
      finished.push_back({std::move(job), std::move(output)});
      --running;
      work_done.notify_all();
    }
  }

  LoadOutput run_loader(const FileJob& job) {
    const AssetLoader& loader = *job.loader;
    LoadContext context{root, job.file, {}, loader.max_file_bytes, job.settings, {}};
    if (loader.labelled) {
      context.id_for_label = [this, file = job.file](std::string_view label) {
        // Locking here is possible only because `work` released the mutex before calling
        // `run_loader`.
        const std::lock_guard lock(mutex);
        return label_id_locked(file, label);
      };
    } else {
      context.id_for_label = [id = job.requests.front().id](std::string_view label) {
        return label.empty() ? id : NO_ASSET_ID;
      };
    }
    Result<std::vector<uint8_t>> bytes = read_asset_file(root, job.file, loader.max_file_bytes);
    if (!bytes) {
      LoadOutput out;
      out.error = bytes.take_error();
      return out;
    }
    context.bytes = std::move(*bytes);
    return loader.load(context);
  }
};

}  // namespace detail

AssetServer::AssetServer(std::filesystem::path root, unsigned worker_count)
    : shared_(std::make_unique<detail::AssetServerShared>()) {
  shared_->root = std::move(root);
  worker_count = worker_count == 0 ? 1 : worker_count;
  for (unsigned i = 0; i < worker_count; ++i) {
    // Workers hold the address of the shared block, not of the server, so moving the server leaves
    // them valid. `root` is set before they start because they read it without the lock.
    shared_->workers.emplace_back([shared = shared_.get()] { shared->work(); });
  }
}

AssetServer::AssetServer(AssetServer&&) noexcept = default;
AssetServer& AssetServer::operator=(AssetServer&&) noexcept = default;
AssetServer::~AssetServer() = default;

const std::filesystem::path& AssetServer::root() const {
  return shared_->root;
}

void AssetServer::add_loader(AssetLoader loader) {
  const std::lock_guard lock(shared_->mutex);
  for (const auto& known : shared_->loaders) {
    if (known->name == loader.name) return;
  }
  shared_->loaders.push_back(std::make_shared<const AssetLoader>(std::move(loader)));
}

AssetId AssetServer::request(std::string_view path, const detail::AssetType& type, std::any settings,
                             std::string settings_key) {
  auto& s = *shared_;
  const std::lock_guard lock(s.mutex);
  detail::Request request{NO_ASSET_ID, type, {}};
  // Each refused request gets a fresh id whose state is Failed at once; its store learns of it at
  // the next hand-back.
  const auto fail_late = [&](std::string message) {
    request.id = next_asset_id();
    s.states[request.id] = LoadState::Failed;
    s.late_failures.push_back({request, std::move(message)});
    return request.id;
  };

  const auto parsed = parse_asset_path(path);
  if (!parsed) return fail_late(fmt::format("asset path refused: \"{}\"", path));
  auto loader = s.loader_for_locked(parsed->file, type.id);
  if (!loader) return fail_late(fmt::format("no loader reads \"{}\" as {}", parsed->file, type.name));
  if (!parsed->label.empty() && !loader->labelled)
    return fail_late(fmt::format("asset path refused: \"{}\"", path));
  request.label = parsed->label;

  // The label is left out, so "a.x#one" and "a.x#two" share one job and the file is read once.
  const std::string key = fmt::format("{}|{}|{}", loader->name, parsed->file, settings_key);
  // A new key yields a null pointer here, which the `if (!job)` below fills in.
  auto& job = s.jobs[key];
  if (loader->labelled) {
    request.id = s.label_id_locked(parsed->file, parsed->label);
  } else if (job) {
    request.id = job->requests.front().id;
  } else {
    request.id = next_asset_id();
  }

  if (!job) {
    job = std::make_shared<detail::FileJob>();
    job->loader = std::move(loader);
    job->file = parsed->file;
    job->settings = std::move(settings);
    job->requests.push_back(request);
    s.states[request.id] = LoadState::Loading;
    s.started.push_back(request);
    s.queue.push_back(job);
    s.work_ready.notify_one();
    return request.id;
  }

  if (!job->applied) {
    // Still loading: the hand-back settles this request together with the others.
    const bool known = std::any_of(job->requests.begin(), job->requests.end(), [&](const detail::Request& r) {
      return r.id == request.id && r.type.id == type.id;
    });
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
    // The empty message is what keeps `apply_finished` from logging.
    if (state == s.states.end() || state->second != LoadState::Failed)
      s.late_failures.push_back({request, {}});
  } else if (produced == s.produced_types.end()) {
    s.late_failures.push_back(
        {request, fmt::format("\"{}\" has no sub-asset \"{}\"", parsed->file, parsed->label)});
  } else if (produced->second != type.id) {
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
  // Stricter than `wait_for_workers`: results and failures not yet handed back count as work too.
  return shared_->queue.empty() && shared_->running == 0 && shared_->finished.empty() &&
         shared_->late_failures.empty() && shared_->started.empty();
}

void AssetServer::wait_for_workers() const {
  std::unique_lock lock(shared_->mutex);
  // On return the outputs may still sit in `finished`; assets reach the world only through
  // `apply_finished`.
  shared_->work_done.wait(lock, [&] { return shared_->queue.empty() && shared_->running == 0; });
}

void AssetServer::apply_finished(World& world) {
  auto& s = *shared_;
  std::vector<detail::Request> started;
  std::vector<detail::Finished> finished;
  std::vector<detail::LateFailure> late;
  {
    const std::lock_guard lock(s.mutex);
    // Taking the lists out whole keeps the lock short, and anything added from now on waits for
    // the next hand-back.
    started = std::exchange(s.started, {});
    finished = std::exchange(s.finished, {});
    late = std::exchange(s.late_failures, {});
  }
  // Goes before the results: a fast job can be started and finished within one hand-back, and a
  // loading mark made later would follow its outcome.
  for (const auto& request : started)
    request.type.mark_loading(world, request.id);

  for (auto& [job, output] : finished) {
    for (const auto& warning : output.warnings)
      log::warnf(detail::LOG_TARGET, "\"{}\": {}", job->file, warning);
    std::unordered_map<AssetId, uint32_t> produced;
    if (!output.error) {
      for (auto& asset : output.assets) {
        // Inserted before the state turns to Loaded below, so whoever sees Loaded can count on the
        // insertion having been made.
        asset.value->insert_into(world, asset.id);
        produced[asset.id] = asset.type;
      }
    }
    std::vector<detail::Request> requests;
    {
      const std::lock_guard lock(s.mutex);
      // Marking the job and copying its requests share one lock: a request made from another
      // thread is either in the copy or sees `applied`.
      job->applied = true;
      job->error = output.error;
      for (const auto& [id, type] : produced) {
        s.produced_types[id] = type;
        s.states[id] = LoadState::Loaded;
      }
      requests = job->requests;
    }
    if (output.error) log::warnf(detail::LOG_TARGET, "failed to load \"{}\": {}", job->file, *output.error);
    for (const auto& request : requests) {
      const auto found = produced.find(request.id);
      if (output.error) {
        request.type.mark_failed(world, request.id);
      } else if (found == produced.end()) {
        log::warnf(detail::LOG_TARGET, "\"{}\" has no sub-asset \"{}\"", job->file, request.label);
        request.type.mark_failed(world, request.id);
      } else if (found->second != request.type.id) {
        log::warnf(detail::LOG_TARGET, "\"{}#{}\" is not of the asked-for type", job->file, request.label);
        request.type.mark_failed(world, request.id);
      } else {
        continue;
      }
      const std::lock_guard lock(s.mutex);
      s.states[request.id] = LoadState::Failed;
    }
  }

  for (const auto& failure : late) {
    if (!failure.message.empty()) log::warn(detail::LOG_TARGET, failure.message);
    failure.request.type.mark_failed(world, failure.request.id);
    const std::lock_guard lock(s.mutex);
    // A produced asset of another type keeps its own state; only this handle's view of it failed.
    if (!s.produced_types.contains(failure.request.id)) s.states[failure.request.id] = LoadState::Failed;
  }
}

void apply_loaded_assets(World& world) {
  // An app without an asset server has nothing to hand back.
  if (auto* server = world.resource_mut<AssetServer>()) server->apply_finished(world);
}

}  // namespace engine
