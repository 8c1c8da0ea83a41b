/*
 * Folds a list of layers into a single Layer, so a caller that holds one can drive several.
 * stack_layers drops the nulls first and builds a LayerStack only when two or more remain; that
 * object then forwards each callback in list order on the calling thread. Its list is fixed at
 * construction, so forwarding takes no lock.
 */
#include "engine/log/layer_stack.hpp"

#include <algorithm>
#include <utility>

namespace engine::log {

namespace {

class LayerStack final : public Layer {
 public:
  explicit LayerStack(std::vector<std::shared_ptr<Layer>> layers) : layers_(std::move(layers)) {}

  void on_event(const Event& event, const SpanStack& spans) override {
    for (const auto& layer : layers_)
      layer->on_event(event, spans);
  }
  void on_new_span(const SpanRecord& span) override {
    for (const auto& layer : layers_)
      layer->on_new_span(span);
  }
  void on_enter(SpanId id) override {
    for (const auto& layer : layers_)
      layer->on_enter(id);
  }
  void on_exit(SpanId id) override {
    for (const auto& layer : layers_)
      layer->on_exit(id);
  }
  void on_close(SpanId id) override {
    for (const auto& layer : layers_)
      layer->on_close(id);
  }
  void flush() override {
    for (const auto& layer : layers_)
      layer->flush();
  }

 private:
  std::vector<std::shared_ptr<Layer>> layers_;
};

}  // namespace

std::shared_ptr<Layer> stack_layers(std::vector<std::shared_ptr<Layer>> layers) {
  std::erase(layers, nullptr);
  if (layers.empty()) return nullptr;
  // A lone survivor is returned itself, without a forwarding wrapper: {null, a} gives a.
  if (layers.size() == 1) return std::move(layers.front());
  return std::make_shared<LayerStack>(std::move(layers));
}

}  // namespace engine::log
