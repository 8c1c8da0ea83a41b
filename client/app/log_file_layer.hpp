#pragma once
// The crash log's file layer: every log event that passes the engine's filter becomes one plain line of the
// run's log file.

#include <memory>

#include "engine/log/layer.hpp"
#include "shared/net/socket.hpp"

namespace client {

// Lines as the console shows them, with a UTC time stamp and never a colour code, each written with one
// call so that lines from several threads never mix.
std::unique_ptr<engine::log::Layer> file_log_layer(shared::net::Descriptor file);

// Both layers see every event and span; `above` first.
std::unique_ptr<engine::log::Layer> stack_layers(std::unique_ptr<engine::log::Layer> above,
                                                 std::unique_ptr<engine::log::Layer> below);

}  // namespace client

namespace client::crashlog {

// Takes the log file from the crash log (once) and returns its layer, with `timing` stacked above it when
// given. None without a log file or when it was already taken.
std::unique_ptr<engine::log::Layer> log_layer(std::unique_ptr<engine::log::Layer> timing = nullptr);

}  // namespace client::crashlog
