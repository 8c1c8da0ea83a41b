#pragma once
// Per-system times for the developer profile: a log layer that times the spans the engine opens around
// every system run ("system") and every application of its commands ("system_commands"), by system name.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/log/layer.hpp"

namespace client {

struct SystemTime {
  double total_seconds = 0.0;
  uint64_t count = 0;
};

// The layer when TOVRANE_PROFILE is set (any valid value, also empty) and TOVRANE_SYS_TIMING is not
// exactly "0"; none otherwise.
std::unique_ptr<engine::log::Layer> timing_layer();

// What was measured since the last call, by system name; the table is left empty.
std::map<std::string, SystemTime> take_system_times();

// The layer itself, for tests.
std::unique_ptr<engine::log::Layer> make_sys_time_layer();

}  // namespace client
