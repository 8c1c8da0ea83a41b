#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/log/console.hpp"
#include "engine/log/event.hpp"
#include "engine/log/layer.hpp"
#include "engine/log/span.hpp"

namespace engine::log {

namespace {

using LayerList = std::vector<std::shared_ptr<Layer>>;

// Attaching replaces the whole list, so a logging thread holds a consistent snapshot without a lock
// for the length of its callbacks.
struct Registry {
  std::mutex writers;
  std::atomic<std::shared_ptr<const LayerList>> layers{std::make_shared<const LayerList>()};
};

Registry& registry() {
  static Registry instance;
  return instance;
}

std::atomic<Level> min_level{Level::Info};
std::atomic<bool> console_on{true};
std::atomic<SpanId> next_span_id{1};

thread_local const SpanRecord* current_span = nullptr;
// Set while this thread is inside a layer's event callback: an event logged from there goes to the
// console only, so a layer that logs cannot recurse into itself.
thread_local bool in_layer_event = false;

}  // namespace

namespace detail {

// Owns the copies of a span's name and field that its record views.
struct OpenSpan {
  std::shared_ptr<const LayerList> layers;
  // Name, key and value back to back: one allocation at most.
  std::string text;
  std::array<Field, 1> fields{Field{"", std::string_view{}}};
  SpanRecord record;
};

void OpenSpanDeleter::operator()(OpenSpan* span) const noexcept {
  std::default_delete<OpenSpan>{}(span);
}

}  // namespace detail

void add_layer(std::shared_ptr<Layer> layer) {
  if (!layer) return;
  Registry& reg = registry();
  const std::lock_guard lock(reg.writers);
  auto next = std::make_shared<LayerList>(*reg.layers.load());
  next->push_back(std::move(layer));
  reg.layers.store(std::move(next));
  detail::layers_attached.store(true, std::memory_order_relaxed);
}

void flush_layers() {
  const auto layers = registry().layers.load();
  for (const auto& layer : *layers)
    layer->flush();
}

void clear_layers() {
  Registry& reg = registry();
  const std::lock_guard lock(reg.writers);
  reg.layers.store(std::make_shared<const LayerList>());
  detail::layers_attached.store(false, std::memory_order_relaxed);
}

void set_level(Level level) noexcept {
  min_level.store(level, std::memory_order_relaxed);
}
Level level() noexcept {
  return min_level.load(std::memory_order_relaxed);
}

void set_console_output(bool on) noexcept {
  console_on.store(on, std::memory_order_relaxed);
}
bool console_output() noexcept {
  return console_on.load(std::memory_order_relaxed);
}

bool enabled(Level event_level) noexcept {
  if (event_level < min_level.load(std::memory_order_relaxed)) return false;
  return console_on.load(std::memory_order_relaxed) || has_layers();
}

void event(Level event_level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields) {
  if (!enabled(event_level)) return;
  const Event record{event_level, target, message, std::span<const Field>(fields.begin(), fields.size()),
                     std::chrono::system_clock::now()};
  const SpanStack spans(current_span);
  if (console_on.load(std::memory_order_relaxed)) detail::write_to_console(record, spans);
  if (!has_layers() || in_layer_event) return;
  const auto layers = registry().layers.load();
  in_layer_event = true;
  for (const auto& layer : *layers)
    layer->on_event(record, spans);
  in_layer_event = false;
}

void ScopedSpan::open(std::string_view name, std::string_view field_key, std::string_view field_value) {
  auto layers = registry().layers.load();
  if (layers->empty()) return;
  open_.reset(std::make_unique<detail::OpenSpan>().release());
  detail::OpenSpan& span = *open_;
  span.layers = std::move(layers);
  span.text.reserve(name.size() + field_key.size() + field_value.size());
  span.text.append(name).append(field_key).append(field_value);
  const std::string_view text = span.text;
  span.fields[0] = Field(text.substr(name.size(), field_key.size()),
                         text.substr(name.size() + field_key.size(), field_value.size()));
  span.record = SpanRecord{next_span_id.fetch_add(1, std::memory_order_relaxed), Level::Info,
                           text.substr(0, name.size()), span.fields, current_span};
  for (const auto& layer : *span.layers)
    layer->on_new_span(span.record);
  current_span = &span.record;
  for (const auto& layer : *span.layers)
    layer->on_enter(span.record.id);
}

void ScopedSpan::close() noexcept {
  detail::OpenSpan& span = *open_;
  if (current_span == &span.record) {
    current_span = span.record.parent;
  } else {
    // Closed out of order (a span kept in an optional and reset early): unlink it, so that no span
    // still open on this thread keeps pointing at it.
    for (const SpanRecord* open = current_span; open; open = open->parent) {
      if (open->parent == &span.record) {
        const_cast<SpanRecord*>(open)->parent = span.record.parent;  // every record is owned, non-const
        break;
      }
    }
  }
  for (const auto& layer : *span.layers)
    layer->on_exit(span.record.id);
  for (const auto& layer : *span.layers)
    layer->on_close(span.record.id);
  open_.reset();
}

}  // namespace engine::log
