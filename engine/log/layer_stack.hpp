#pragma once

#include <memory>
#include <vector>

#include "engine/log/layer.hpp"

namespace engine::log {

// Several layers attached as one: each sees every callback, in the given order. Null entries are
// skipped; with nothing left the result is null.
std::shared_ptr<Layer> stack_layers(std::vector<std::shared_ptr<Layer>> layers);

}  // namespace engine::log
