/*
 * Writes log events to a file and joins two log layers into one. log_layer takes the crash log's
 * file, wraps it in a layer that owns the descriptor, and puts the timing layer above it. In a
 * stacked pair each callback runs through the upper layer first, then the lower one.
 */
#include "client/app/log_file_layer.hpp"

#include <string>
#include <utility>

#include "client/app/atomic_write.hpp"
#include "client/app/crashlog.hpp"
#include "engine/log/format.hpp"

namespace client {
namespace {

// Overrides on_event alone: the spans a line needs arrive with the event, so no span state is kept
// here.
class FileLogLayer final : public engine::log::Layer {
 public:
  explicit FileLogLayer(shared::net::Descriptor file) : file_(std::move(file)) {}

  void on_event(const engine::log::Event& event, const engine::log::SpanStack& spans) override {
    std::string line;
    line.reserve(128);
    engine::log::append_event_line(line, event, spans, engine::log::LineStyle{.time = true, .colour = false});
    // Added to the same buffer, so that a line and its end go out in one write_all call.
    line.push_back('\n');
    static_cast<void>(write_all(file_.get(), line));  // a failed write is dropped
  }

 private:
  shared::net::Descriptor file_;
};

// Both layers must be non-null, because the callbacks use them unchecked; stack_layers makes a
// pair only when that holds.
class StackedLayers final : public engine::log::Layer {
 public:
  StackedLayers(std::unique_ptr<engine::log::Layer> above, std::unique_ptr<engine::log::Layer> below)
      : above_(std::move(above)), below_(std::move(below)) {}

  void on_event(const engine::log::Event& event, const engine::log::SpanStack& spans) override {
    above_->on_event(event, spans);
    below_->on_event(event, spans);
  }
  void on_new_span(const engine::log::SpanRecord& span) override {
    above_->on_new_span(span);
    below_->on_new_span(span);
  }
  void on_enter(engine::log::SpanId id) override {
    above_->on_enter(id);
    below_->on_enter(id);
  }
  void on_exit(engine::log::SpanId id) override {
    above_->on_exit(id);
    below_->on_exit(id);
  }
  void on_close(engine::log::SpanId id) override {
    above_->on_close(id);
    below_->on_close(id);
  }
  void flush() override {
    above_->flush();
    below_->flush();
  }

 private:
  std::unique_ptr<engine::log::Layer> above_;
  std::unique_ptr<engine::log::Layer> below_;
};

}  // namespace

std::unique_ptr<engine::log::Layer> file_log_layer(shared::net::Descriptor file) {
  return std::make_unique<FileLogLayer>(std::move(file));
}

std::unique_ptr<engine::log::Layer> stack_layers(std::unique_ptr<engine::log::Layer> above,
                                                 std::unique_ptr<engine::log::Layer> below) {
  // A missing layer costs no wrapper, and two missing layers give null.
  if (!above) return below;
  if (!below) return above;
  return std::make_unique<StackedLayers>(std::move(above), std::move(below));
}

}  // namespace client

namespace client::crashlog {

std::unique_ptr<engine::log::Layer> log_layer(std::unique_ptr<engine::log::Layer> timing) {
  std::optional<shared::net::Descriptor> file = take_layer_file();
  // Without a file the result is null even if `timing` was given; that layer is then destroyed
  // with the parameter.
  if (!file) return nullptr;
  return stack_layers(std::move(timing), file_log_layer(std::move(*file)));
}

}  // namespace client::crashlog
