#pragma once

#include "engine/app/app.hpp"

namespace engine {

// The key and mouse-button states with their event streams (key, mouse button, wheel, motion). A
// window backend writes the events; the states follow them in pre-update.
// The four input event streams; window backends call it too, so they run without the plugin.
void add_input_messages(App& app);

class InputPlugin final : public Plugin {
 public:
  void build(App& app) override;
};

}  // namespace engine
