#pragma once
// Every menu state's enter, exit and per-frame systems, with the resources the screens own.

#include "engine/app/app.hpp"

namespace client {

void add_screen_systems(engine::App& app);

}  // namespace client
