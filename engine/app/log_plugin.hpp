#pragma once

#include <functional>
#include <memory>

#include "engine/app/app.hpp"
#include "engine/log/layer.hpp"
#include "engine/log/level.hpp"

namespace engine {

// Sets the level filter and attaches the program's own layer, asked for once while the plugin builds.
// The console sink is on whatever the layer is.
class LogPlugin final : public Plugin {
 public:
  void build(App& app) override;

  log::Level level = log::Level::Info;
  // Returns the layer to attach, or null for none.
  std::function<std::shared_ptr<log::Layer>()> custom_layer;
};

}  // namespace engine
