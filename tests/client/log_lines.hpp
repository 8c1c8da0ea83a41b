#pragma once
// Every log line the process writes while the layer is added, as its message followed by its field values,
// so that a test can look for a text anywhere in what was logged.

#include <mutex>
#include <string>
#include <vector>

#include "engine/log/field.hpp"
#include "engine/log/layer.hpp"

namespace client {

struct LogLines final : engine::log::Layer {
  void on_event(const engine::log::Event& event, const engine::log::SpanStack&) override {
    std::string line(event.message);
    for (const auto& field : event.fields)
      engine::log::append_value(line, field.value);
    const std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

}  // namespace client
