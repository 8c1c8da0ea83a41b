#include "engine/app/schedule.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include <fmt/format.h>

#include "engine/app/fatal.hpp"
#include "engine/log/span.hpp"

namespace engine {
namespace {

// The systems a label stands for in this schedule. The app has checked at start-up that every label
// names something; here a label may still match nothing (its systems live in another schedule).
template <class Entries>
std::vector<std::size_t> resolve(const Entries& systems, const SystemLabel& label) {
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < systems.size(); ++i) {
    const SystemConfig& c = systems[i]->config;
    const bool hit = label.kind == SystemLabel::Kind::System
                         ? c.name() == label.name
                         : std::find(c.sets().begin(), c.sets().end(), label.name) != c.sets().end();
    if (hit) found.push_back(i);
  }
  return found;
}

// Depth-first over "must run before me": each system in registration order, preceded by whatever it
// waits for that has not run yet. A system met again while its own prerequisites are being placed
// closes a cycle, which is returned (starting at its earliest-registered member) instead of an order.
class OrderBuilder {
 public:
  explicit OrderBuilder(std::vector<std::vector<std::size_t>> preds)
      : preds_(std::move(preds)), mark_(preds_.size(), Mark::New) {}

  bool build() {
    for (std::size_t i = 0; i < preds_.size(); ++i) {
      if (!visit(i)) return false;
    }
    return true;
  }
  std::vector<std::size_t>& order() { return order_; }
  std::vector<std::size_t>& cycle() { return cycle_; }

 private:
  enum class Mark : uint8_t { New, Placing, Placed };

  bool visit(std::size_t i) {
    if (mark_[i] == Mark::Placed) return true;
    if (mark_[i] == Mark::Placing) {
      // The stack from i upward waits on i: stack order is "waits for", so reverse it to run order.
      const auto from = std::find(stack_.begin(), stack_.end(), i);
      cycle_.assign(from, stack_.end());
      std::reverse(cycle_.begin(), cycle_.end());
      std::rotate(cycle_.begin(), std::min_element(cycle_.begin(), cycle_.end()), cycle_.end());
      return false;
    }
    mark_[i] = Mark::Placing;
    stack_.push_back(i);
    for (const std::size_t p : preds_[i]) {
      if (!visit(p)) return false;
    }
    stack_.pop_back();
    mark_[i] = Mark::Placed;
    order_.push_back(i);
    return true;
  }

  std::vector<std::vector<std::size_t>> preds_;
  std::vector<Mark> mark_;
  std::vector<std::size_t> stack_;
  std::vector<std::size_t> order_;
  std::vector<std::size_t> cycle_;
};

}  // namespace

void Schedule::add(SystemConfig config) {
  systems_.push_back(std::make_unique<Entry>(std::move(config)));
  prepared_ = false;
}

void Schedule::prepare() {
  if (prepared_) return;
  const std::size_t n = systems_.size();
  std::vector<std::vector<std::size_t>> preds(n);
  for (std::size_t i = 0; i < n; ++i) {
    const SystemConfig& c = systems_[i]->config;
    for (const auto& target : c.before_labels()) {
      for (const std::size_t j : resolve(systems_, target)) {
        if (j != i) preds[j].push_back(i);
      }
    }
    for (const auto& target : c.after_labels()) {
      for (const std::size_t j : resolve(systems_, target)) {
        if (j != i) preds[i].push_back(j);
      }
    }
  }
  for (auto& list : preds) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  OrderBuilder builder(std::move(preds));
  if (!builder.build()) {
    std::string names;
    for (const std::size_t i : builder.cycle())
      names += fmt::format("{} -> ", systems_[i]->config.name());
    names += systems_[builder.cycle().front()]->config.name();
    fatal(fmt::format("dependency cycle in schedule {}: {}", name_, names));
  }
  order_ = std::move(builder.order());
  prepared_ = true;
}

void Schedule::run(World& world) {
  prepare();
  for (const std::size_t i : order_) {
    Entry& entry = *systems_[i];
    const auto& conditions = entry.config.conditions();
    if (!std::all_of(conditions.begin(), conditions.end(), [&](const Condition& c) { return c(world); }))
      continue;
    const Tick this_run = world.advance_change_tick();
    SystemRun run{world, SystemTicks{entry.last_run, this_run}, entry.commands, entry.config.name()};
    {
      const log::ScopedSpan span("system", "name", entry.config.name());
      entry.config.body().run(run);
    }
    entry.last_run = this_run;
  }
  world.advance_change_tick();
  for (const std::size_t i : order_) {
    Entry& entry = *systems_[i];
    if (entry.commands.empty()) continue;
    const log::ScopedSpan span("system_commands", "name", entry.config.name());
    entry.commands.apply(world);
  }
}

std::vector<std::string_view> Schedule::run_order() const {
  std::vector<std::string_view> names;
  for (const std::size_t i : order_)
    names.push_back(systems_[i]->config.name());
  return names;
}

}  // namespace engine
