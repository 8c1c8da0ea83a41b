#pragma once

#include <memory>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/window/clipboard.hpp"
#include "engine/window/window.hpp"

namespace engine {

// No window at all: the `Window` record, an `InputScript` that the first schedule plays into the
// event streams each frame, and a fake clipboard. Every logic test runs the real systems this way.
class HeadlessWindowPlugin final : public Plugin {
 public:
  HeadlessWindowPlugin() = default;
  explicit HeadlessWindowPlugin(Window primary) : primary_window(std::move(primary)) {}

  void build(App& app) override;

  Window primary_window;
  // Shared so that a test can look at what was copied.
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
};

}  // namespace engine
