#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/system.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/tick.hpp"
#include "engine/ecs/world.hpp"

namespace engine {

// The systems of one schedule, run one at a time in a fixed order: ordering constraints first, then
// registration order. Each system's deferred commands are applied after the last system, in run order.
class Schedule {
 public:
  explicit Schedule(std::string name) : name_(std::move(name)) {}

  void add(SystemConfig config);
  // Computes the run order; a dependency cycle is fatal and names the systems on it. Called by the app
  // at start-up and again whenever systems were added since.
  void prepare();
  void run(World& world);

  const std::string& name() const { return name_; }
  std::size_t size() const { return systems_.size(); }
  // Qualified names in run order (after `prepare`).
  std::vector<std::string_view> run_order() const;
  // Every registration, in registration order.
  template <class F>
  void for_each_system(F&& visit) const {
    for (const auto& entry : systems_)
      visit(entry->config);
  }

 private:
  struct Entry {
    explicit Entry(SystemConfig c) : config(std::move(c)) {}
    SystemConfig config;
    CommandQueue commands;
    Tick last_run = 0;
  };

  std::string name_;
  std::vector<std::unique_ptr<Entry>> systems_;
  std::vector<std::size_t> order_;
  bool prepared_ = false;
};

}  // namespace engine
