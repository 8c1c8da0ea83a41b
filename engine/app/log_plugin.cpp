/*
 * Sets the log level first, so the optional layer factory runs under it.
 */
#include "engine/app/log_plugin.hpp"

#include "engine/log/event.hpp"

namespace engine {

void LogPlugin::build(App&) {
  log::set_level(level);
  if (!custom_layer) return;
  if (auto layer = custom_layer()) log::add_layer(std::move(layer));
}

}  // namespace engine
