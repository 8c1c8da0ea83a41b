/*
 * Sums elapsed time per system name from the enter and exit calls of log spans. Opening a matching
 * span stores its name, entering stamps the start, exiting adds the difference to the time table,
 * and closing drops the span. Both tables are process-wide, so separate layer objects and
 * `take_system_times` work on the same data.
 */
#include "client/dev/dev_timing.hpp"

#include <chrono>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "client/app/env.hpp"

namespace client {

namespace {

struct SpanData {
  std::string name;
  // Set only between enter and exit; an exit without it records nothing.
  std::optional<std::chrono::steady_clock::time_point> start;
};

// The two tables have a lock each and are never locked together.
struct SpanTable {
  std::mutex mutex;
  std::unordered_map<engine::log::SpanId, SpanData> spans;
};
struct TimeTable {
  std::mutex mutex;
  std::map<std::string, SystemTime> times;
};

SpanTable& span_table() {
  static SpanTable table;
  return table;
}
TimeTable& time_table() {
  static TimeTable table;
  return table;
}

class NameVisit final : public engine::log::FieldVisitor {
 public:
  void text(std::string_view key, std::string_view value) override {
    if (key == "name") name = value;
  }
  std::string name;
};

class SysTimeLayer final : public engine::log::Layer {
 public:
  void on_new_span(const engine::log::SpanRecord& span) override {
    if (span.name != "system" && span.name != "system_commands") return;
    NameVisit visit;
    engine::log::visit_fields(span.fields, visit);
    // A span without a name gets no entry, so its later callbacks find nothing and return.
    if (visit.name.empty()) return;
    SpanTable& table = span_table();
    const std::lock_guard lock(table.mutex);
    table.spans[span.id] = SpanData{std::move(visit.name), std::nullopt};
  }

  void on_enter(engine::log::SpanId id) override {
    SpanTable& table = span_table();
    const std::lock_guard lock(table.mutex);
    if (auto found = table.spans.find(id); found != table.spans.end()) {
      found->second.start = std::chrono::steady_clock::now();
    }
  }

  void on_exit(engine::log::SpanId id) override {
    std::chrono::steady_clock::time_point start;
    std::string name;
    {
      SpanTable& table = span_table();
      const std::lock_guard lock(table.mutex);
      const auto found = table.spans.find(id);
      if (found == table.spans.end() || !found->second.start) return;
      // Clearing the start lets the same span be entered and timed again.
      start = *std::exchange(found->second.start, std::nullopt);
      name = found->second.name;
    }
    // Taken before the time table is locked, so waiting for that lock is not measured.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    TimeTable& table = time_table();
    const std::lock_guard lock(table.mutex);
    // A new name starts at zero. Both span kinds share the entry of a name: 0.002 s and 0.001 s
    // give 0.003 s with count 2.
    SystemTime& entry = table.times[name];
    entry.total_seconds += elapsed.count();
    entry.count += 1;
  }

  void on_close(engine::log::SpanId id) override {
    SpanTable& table = span_table();
    const std::lock_guard lock(table.mutex);
    table.spans.erase(id);
  }
};

}  // namespace

std::unique_ptr<engine::log::Layer> make_sys_time_layer() {
  return std::make_unique<SysTimeLayer>();
}

std::unique_ptr<engine::log::Layer> timing_layer() {
  if (!env_text("TOVRANE_PROFILE")) return nullptr;
  if (env_text("TOVRANE_SYS_TIMING") == "0") return nullptr;
  return make_sys_time_layer();
}

std::map<std::string, SystemTime> take_system_times() {
  TimeTable& table = time_table();
  const std::lock_guard lock(table.mutex);
  // Swapped out under the lock, so a run finishing meanwhile lands wholly in this result or the
  // next.
  return std::exchange(table.times, {});
}

}  // namespace client
