#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/log/field.hpp"
#include "engine/log/level.hpp"

namespace engine::log {

// Unique for the process; never 0.
using SpanId = std::uint64_t;

// An open span as layers see it. Views stay valid until the span closes.
struct SpanRecord {
  SpanId id = 0;
  Level level = Level::Info;
  std::string_view name;
  std::span<const Field> fields;
  // The span that was current on this thread when this one was entered.
  const SpanRecord* parent = nullptr;
};

// The spans entered on the logging thread, innermost last.
class SpanStack {
 public:
  explicit SpanStack(const SpanRecord* innermost) : innermost_(innermost) {}
  bool empty() const { return innermost_ == nullptr; }
  const SpanRecord* innermost() const { return innermost_; }

  template <class F>
  void outermost_first(F&& visit) const {
    walk(innermost_, visit);
  }

 private:
  template <class F>
  static void walk(const SpanRecord* span, F& visit) {
    if (!span) return;
    walk(span->parent, visit);
    visit(*span);
  }

  const SpanRecord* innermost_;
};

struct Event {
  Level level = Level::Info;
  std::string_view target;
  std::string_view message;
  std::span<const Field> fields;
  std::chrono::system_clock::time_point time;
};

// Sees every event that passes the level filter and every span's life. Callbacks arrive on whatever
// thread logs, so a layer guards its own state.
class Layer {
 public:
  virtual ~Layer() = default;
  virtual void on_event(const Event& /*event*/, const SpanStack& /*spans*/) {}
  virtual void on_new_span(const SpanRecord& /*span*/) {}
  virtual void on_enter(SpanId /*id*/) {}
  virtual void on_exit(SpanId /*id*/) {}
  virtual void on_close(SpanId /*id*/) {}
  // Hands on whatever the layer still holds, before the process ends without unwinding.
  virtual void flush() {}
};

// Thread-safe; a span keeps the layers that saw it open until it closes.
void add_layer(std::shared_ptr<Layer> layer);
// Detaches every layer (tests, shutdown).
void clear_layers();
// Flushes every attached layer.
void flush_layers();

}  // namespace engine::log
